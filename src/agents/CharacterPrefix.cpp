/*
 * Cuts text by walking ICU's character boundaries over a UTF-16 copy and converting the kept part
 * back to UTF-8.
 */
#include "agents/CharacterPrefix.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace orvane {

std::string characterPrefix(std::string_view text, std::size_t count)
{
    // Every character takes at least one byte.
    if (text.size() <= count) {
        return std::string(text);
    }
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the text is returned whole, so the result can then exceed the
    // count.
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    characters->setText(unicode);
    int32_t end = characters->first();
    for (std::size_t taken = 0; taken < count; ++taken) {
        const int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) {
            break;
        }
        end = next;
    }
    std::string prefix;
    // end is an offset in UTF-16 units, so it applies to the copy and not to the bytes of text. A
    // count of 0 leaves it at the start.
    unicode.tempSubString(0, end).toUTF8String(prefix);
    return prefix;
}

} // namespace orvane
