#include "host/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace orvane::UnicodeText {

std::string trimmed(std::string_view text)
{
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = -1;
    std::int32_t end = 0;
    std::int32_t position = 0;
    while (position < length) {
        const std::int32_t at = position;
        UChar32 character = 0;
        U8_NEXT(text.data(), position, length, character);
        if (!u_isUWhiteSpace(character)) {
            start = start < 0 ? at : start;
            end = position;
        }
    }
    if (start < 0) {
        return {};
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::string lowercased(std::string_view text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

} // namespace orvane::UnicodeText
