/*
 * Cuts UTF-8 text into perceived characters, returned in order as UTF-8 strings. ASCII text
 * without CR LF is split byte by byte; other text goes through UTF-16 and ICU's character breaks,
 * or code point by code point when no iterator can be made.
 */
#include "panel/TextCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace orvane {

std::vector<std::string> textCharacters(std::string_view text)
{
    std::vector<std::string> characters;
    if (text.empty()) {
        return characters;
    }
    // Numbers and most labels are ASCII, where every byte is a character but for CR LF.
    if (std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })
        && text.find("\r\n") == std::string_view::npos) {
        for (char byte : text) {
            characters.emplace_back(1, byte);
        }
        return characters;
    }
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without break data every code point stands alone, which still animates sensibly.
        for (int32_t index = 0; index < unicode.length(); index = unicode.moveIndex32(index, 1)) {
            characters.emplace_back();
            unicode.tempSubString(index, unicode.moveIndex32(index, 1) - index).toUTF8String(characters.back());
        }
        return characters;
    }
    breaks->setText(unicode);
    int32_t start = breaks->first();
    // Boundaries are UTF-16 offsets, so pieces are cut from the converted string, not from the
    // input bytes. An "e" with a combining accent has boundaries at 0 and 2 and comes out as one
    // piece.
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        characters.emplace_back();
        unicode.tempSubString(start, end - start).toUTF8String(characters.back());
    }
    return characters;
}

} // namespace orvane
