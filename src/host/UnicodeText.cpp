/*
 * Scans UTF-8 text by code point, for trimming, line splitting and space skipping, with ICU
 * supplying the character classes and case mapping. The functions that return views point into the
 * caller's text, which must outlive them.
 */
#include "host/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace orvane::UnicodeText {
namespace {

bool isLineBreak(UChar32 character)
{
    return (character >= 0x0A && character <= 0x0D) || character == 0x85 || character == 0x2028 || character == 0x2029;
}

} // namespace

// One forward pass notes where the first non-space character starts and the last one ends, so
// inner spaces stay. Text of white space alone gives an empty string.
std::string trimmed(std::string_view text)
{
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = -1;
    std::int32_t end = 0;
    std::int32_t position = 0;
    while (position < length) {
        const std::int32_t at = position;
        UChar32 character = 0;
        // Moves `position` past the character; malformed bytes give a negative value, which counts
        // as text and is kept.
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

// Malformed bytes come out as U+FFFD, since the text passes through UTF-16.
std::string lowercased(std::string_view text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

// CR and LF each end a line, so "a\r\nb" gives "a", "" and "b".
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result;
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    std::int32_t position = 0;
    while (position < length) {
        const std::int32_t at = position;
        UChar32 character = 0;
        U8_NEXT(text.data(), position, length, character);
        if (isLineBreak(character)) {
            result.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            start = position;
        }
    }
    // The rest is added even when empty, so empty text still gives one line.
    result.push_back(text.substr(static_cast<std::size_t>(start)));
    return result;
}

std::string_view trimmedOfBlanks(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// Vertical tab and NEL are not in this set and stop the scan, though trimmed() removes them.
std::string_view skipSpaces(std::string_view text)
{
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t position = 0;
    while (position < length) {
        // Decoding advances a copy, so `position` stays in front of the first character that is
        // not a space.
        std::int32_t next = position;
        UChar32 character = 0;
        U8_NEXT(text.data(), next, length, character);
        const bool space = character == '\t' || character == '\n' || character == '\f' || character == '\r'
            || (character >= 0 && (U_GET_GC_MASK(character) & U_GC_Z_MASK) != 0);
        if (!space) {
            break;
        }
        position = next;
    }
    return text.substr(static_cast<std::size_t>(position));
}

} // namespace orvane::UnicodeText
