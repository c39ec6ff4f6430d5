/*
 * Walks the format once from left to right, copying bytes and replacing each placeholder with the
 * next argument. Inserted text is not scanned again, so an argument that itself contains "%@"
 * stays as it is.
 */
#include "text/TextFormat.h"

#include <stdexcept>

namespace orvane {
namespace {

constexpr std::string_view textPlaceholder = "%@";
constexpr std::string_view integerPlaceholder = "%lld";

template<typename Value> const Value& take(const std::vector<FormatArgument>& arguments, std::size_t index)
{
    if (index >= arguments.size()) {
        throw std::invalid_argument("too few arguments for an interface text");
    }
    // get_if yields null for the other kind, so a number offered to "%@" throws instead of being
    // converted.
    const Value* value = std::get_if<Value>(&arguments[index]);
    if (value == nullptr) {
        throw std::invalid_argument("an interface text argument of the wrong kind");
    }
    return *value;
}

} // namespace

std::string formatText(std::string_view format, const std::vector<FormatArgument>& arguments)
{
    std::string result;
    std::size_t used = 0;
    std::size_t position = 0;
    while (position < format.size()) {
        const std::string_view rest = format.substr(position);
        if (rest.starts_with(textPlaceholder)) {
            result += take<std::string>(arguments, used++);
            position += textPlaceholder.size();
        } else if (rest.starts_with(integerPlaceholder)) {
            // Plain decimal: the interface's locales use ASCII digits and printf adds no grouping.
            result += std::to_string(take<std::int64_t>(arguments, used++));
            position += integerPlaceholder.size();
        } else {
            // Copying single bytes keeps UTF-8 intact, as "%" never occurs inside a multi-byte
            // character.
            result += format[position++];
        }
    }
    // One "%@" with two arguments ends with used at 1 against 2 and throws.
    if (used != arguments.size()) {
        throw std::invalid_argument("too many arguments for an interface text");
    }
    return result;
}

} // namespace orvane
