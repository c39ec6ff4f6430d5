/*
 * Turns interface keys and stored Chinese messages into text in the resolved language. The
 * language is resolved anew from the value's own two fields on each request, so every method of
 * one value agrees with the others. Stored messages take the reverse path: they are matched
 * against the Chinese table or split at known phrases, and the recognised parts are written again
 * through the same keys.
 */
#include "model/AppStrings.h"

#include "platform/PreferredLanguages.h"

#include <charconv>
#include <optional>

namespace orvane {
namespace {

// These pieces are compared byte for byte with the stored messages, including their leading spaces
// and full-width colons, so they have to stay exactly as those messages spell them.
constexpr std::string_view readFailedPrefix = "读取失败：";
constexpr std::string_view logFilesSuffix = " 个记录文件";
constexpr std::string_view fileReadFailedSuffix = " 读取失败";
constexpr std::string_view fullWidthColon = "：";
constexpr std::string_view middleDot = " · ";

// A reverse lookup over the whole table; if two keys share the same Chinese text, the earlier one
// is returned.
std::optional<InterfaceText> tableCase(std::string_view chinese)
{
    for (const InterfaceText key : InterfaceTexts::allCases) {
        if (InterfaceTexts::chinese(key) == chinese) {
            return key;
        }
    }
    return std::nullopt;
}

// A whole decimal 64-bit integer with an optional sign; anything else, overflow included, is none.
std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    // std::from_chars accepts a minus sign but not a plus, so the plus is removed first. Without
    // the second test "+-5" would then pass as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop position must be the end, which rejects "12a"; an empty text already fails with an
    // error.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

AppStrings AppStrings::standard(const UserDefaults& defaults, const Environment& environment)
{
    // The qualification is needed: inside the class the plain name means the field, not the
    // function.
    return {InterfaceLanguages::saved(defaults), orvane::preferredLanguages(environment)};
}

InterfaceLanguage AppStrings::resolvedLanguage() const
{
    return InterfaceLanguages::resolved(language, preferredLanguages);
}

std::string AppStrings::locale() const
{
    return resolvedLanguage() == InterfaceLanguage::chinese ? "zh_CN" : "en_US";
}

std::string AppStrings::text(InterfaceText key) const
{
    const Translations translations = InterfaceTexts::translations(key);
    return std::string(resolvedLanguage() == InterfaceLanguage::chinese ? translations.chinese : translations.english);
}

// Each language is named in itself so that its readers can find it; only the system choice is
// translated.
std::string AppStrings::languageName(InterfaceLanguage name) const
{
    switch (name) {
    case InterfaceLanguage::chinese:
        return "中文";
    case InterfaceLanguage::english:
        return "English";
    case InterfaceLanguage::system:
        break;
    }
    return text(InterfaceText::followSystem);
}

std::string AppStrings::diagnostic(std::string_view stored) const
{
    // The colon rule keeps the head and goes on with the tail, and the read-failed rule wraps the
    // rest; walking both in a loop keeps a text with many of either from nesting calls. The wraps
    // are written from the outside in: the text before the placeholder now, the text after it once
    // the innermost part is known.
    const std::string wrap = text(InterfaceText::readFailed);
    const auto placeholder = wrap.find("%@");
    const std::string_view wrapHead = std::string_view(wrap).substr(0, placeholder);
    // Skips the two characters of "%@", which the read-failed text must contain in both languages.
    const std::string_view wrapTail = std::string_view(wrap).substr(placeholder + 2);
    std::string shown;
    std::size_t wraps = 0;
    const auto closed = [&](const std::string& innermost) {
        shown += innermost;
        for (std::size_t index = 0; index < wraps; ++index) {
            shown += wrapTail;
        }
        return shown;
    };
    // Whole table texts come first, as they may contain a phrase that a later rule would split.
    // The read-failed prefix ends in the full-width colon, so it must be tested before the colon
    // rule. "读取失败：3 个记录文件" opens one wrap, formats the count 3 and then closes the wrap. Each
    // further pass has a shorter text, so the loop ends.
    while (true) {
        if (const auto key = tableCase(stored)) {
            return closed(text(*key));
        }
        if (stored.starts_with(readFailedPrefix)) {
            shown += wrapHead;
            ++wraps;
            stored.remove_prefix(readFailedPrefix.size());
            continue;
        }
        if (stored.ends_with(logFilesSuffix)) {
            const auto head = stored.substr(0, stored.size() - logFilesSuffix.size());
            // If the head is not a number, the text goes on to the rules below.
            if (const auto count = decimalInteger(head)) {
                return closed(*count == 1 ? text(InterfaceText::logFile) : format(InterfaceText::logFiles, *count));
            }
        }
        if (stored.ends_with(fileReadFailedSuffix)) {
            return closed(
                format(InterfaceText::fileReadFailed, stored.substr(0, stored.size() - fileReadFailedSuffix.size())));
        }
        const auto colon = stored.find(fullWidthColon);
        if (colon == std::string_view::npos) {
            return closed(std::string(stored));
        }
        shown += stored.substr(0, colon);
        shown += middleDot;
        stored.remove_prefix(colon + fullWidthColon.size());
    }
}

} // namespace orvane
