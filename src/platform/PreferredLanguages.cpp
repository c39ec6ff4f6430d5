#include "platform/PreferredLanguages.h"

#include <string_view>

namespace orvane {
namespace {

// "zh_CN.UTF-8@pinyin" names "zh_CN"; the C locale and an empty name name none.
std::optional<std::string> languageOf(std::string_view locale)
{
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return std::nullopt;
    }
    return std::string(locale);
}

std::vector<std::string> languageList(std::string_view list)
{
    std::vector<std::string> languages;
    while (true) {
        const auto colon = list.find(':');
        if (const auto language = languageOf(list.substr(0, colon))) {
            languages.push_back(*language);
        }
        if (colon == std::string_view::npos) {
            return languages;
        }
        list.remove_prefix(colon + 1);
    }
}

} // namespace

std::vector<std::string> preferredLanguages(const Environment& environment)
{
    if (const auto list = environment("LANGUAGE")) {
        auto languages = languageList(*list);
        if (!languages.empty()) {
            return languages;
        }
    }
    // An empty variable counts as unset, as the C library treats it; "C" there still wins.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto locale = environment(variable);
        if (locale && !locale->empty()) {
            const auto language = languageOf(*locale);
            return language ? std::vector<std::string> {*language} : std::vector<std::string> {};
        }
    }
    return {};
}

} // namespace orvane
