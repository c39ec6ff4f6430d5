/*
 * Checks UUID text by position: hyphens at indexes 8, 13, 18 and 23, hexadecimal digits elsewhere.
 */
#include "agents/UuidText.h"

#include <cctype>

namespace orvane {

bool isUuidText(std::string_view text)
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        // isxdigit is undefined for negative values, which a plain char can hold.
        const auto character = static_cast<unsigned char>(text[index]);
        if (dash ? character != '-' : !std::isxdigit(character)) {
            return false;
        }
    }
    return true;
}

} // namespace orvane
