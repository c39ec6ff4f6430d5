/*
 * Turns the language choice into its stored text and back, and settles which language is spoken. A
 * stored choice passes through fromRawValue(), and resolved() then replaces `system` by walking
 * the user's preferred languages in order.
 */
#include "model/InterfaceLanguage.h"

#include "model/Settings.h"

#include <algorithm>
#include <cctype>

namespace orvane::InterfaceLanguages {
namespace {

// Lower-cased with "_" as "-", so "zh_Hant_TW" and "zh-hant-tw" read alike.
std::string normalizedTag(std::string tag)
{
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char character) {
        return character == '_' ? '-' : static_cast<char>(std::tolower(character));
    });
    return tag;
}

bool isLanguage(std::string_view tag, std::string_view language)
{
    // The tag must end or go on with "-" after the language: "en" and "en-gb" are English, "eng"
    // is not.
    return tag == language || (tag.starts_with(language) && tag.substr(language.size()).starts_with('-'));
}

} // namespace

std::string_view rawValue(InterfaceLanguage language)
{
    switch (language) {
    case InterfaceLanguage::chinese:
        return "zh-Hans";
    case InterfaceLanguage::english:
        return "en";
    case InterfaceLanguage::system:
        break;
    }
    return "system";
}

std::optional<InterfaceLanguage> fromRawValue(std::string_view raw)
{
    for (const InterfaceLanguage language : allCases) {
        if (rawValue(language) == raw) {
            return language;
        }
    }
    return std::nullopt;
}

InterfaceLanguage saved(const UserDefaults& defaults)
{
    return fromRawValue(Settings::interfaceLanguage.value(defaults)).value_or(InterfaceLanguage::system);
}

InterfaceLanguage resolved(InterfaceLanguage language, const std::vector<std::string>& preferredLanguages)
{
    if (language != InterfaceLanguage::system) {
        return language;
    }
    // Other languages are skipped, not treated as a decision: "fr-FR", "zh_Hant_TW", "en" gives
    // Chinese.
    for (const std::string& entry : preferredLanguages) {
        const std::string tag = normalizedTag(entry);
        if (isLanguage(tag, "zh")) {
            return InterfaceLanguage::chinese;
        }
        if (isLanguage(tag, "en")) {
            return InterfaceLanguage::english;
        }
    }
    return InterfaceLanguage::english;
}

} // namespace orvane::InterfaceLanguages
