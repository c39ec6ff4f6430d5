#include "panel/FiniteNumber.h"

#include <charconv>
#include <cmath>

namespace orvane {

std::optional<double> finiteNumber(std::string_view text)
{
    // from_chars takes no plus sign, which a number may still carry.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace orvane
