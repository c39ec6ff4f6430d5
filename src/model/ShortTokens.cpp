#include "model/ShortTokens.h"

#include <charconv>

namespace orvane {
namespace {

std::string scaled(std::int64_t count, double unit, int precision, char suffix)
{
    char text[64];
    // to_chars ignores the process locale, which the toolkit sets from the user's: "." stays the separator.
    const auto end = std::to_chars(text, text + sizeof text - 1, static_cast<double>(count) / unit,
                                   std::chars_format::fixed, precision)
                         .ptr;
    *end = suffix;
    return std::string(text, end + 1);
}

} // namespace

std::string shortTokens(std::int64_t count)
{
    if (count < 1'000) {
        return std::to_string(count);
    }
    if (count < 1'000'000) {
        return scaled(count, 1e3, 1, 'K');
    }
    if (count < 1'000'000'000) {
        return scaled(count, 1e6, 2, 'M');
    }
    return scaled(count, 1e9, 2, 'B');
}

} // namespace orvane
