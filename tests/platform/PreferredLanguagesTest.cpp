/*
 * Checks how locale variables become a list of language names in order of preference. Each row is
 * turned into an environment by table() and the whole list is compared, so order counts. LANGUAGE
 * is asked first; if it names nothing, the first non-empty one of LC_ALL, LC_MESSAGES and LANG
 * decides alone.
 */
#include "platform/PreferredLanguages.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane {
namespace {

Environment table(std::map<std::string, std::string> variables)
{
    // The map is captured by value because the function outlives the parameter. A variable set to
    // nothing comes back as an empty string, not as unset.
    return [variables](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

TEST(PreferredLanguagesTest, ReadsTheLocaleVariablesInTheirOrderOfPrecedence)
{
    using Languages = std::vector<std::string>;
    const struct
    {
        std::map<std::string, std::string> variables;
        Languages expected;
    } cases[] = {
        {{}, {}},
        {{{"LANG", "zh_CN.UTF-8"}}, {"zh_CN"}},
        {{{"LANG", "de_DE@euro"}}, {"de_DE"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, {"zh_TW"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW"}, {"LC_ALL", "fr_FR.UTF-8"}}, {"fr_FR"}},
        // An empty variable is unset; the C locale names no language, and it still overrides LANG.
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", ""}}, {"zh_CN"}},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, {}},
        {{{"LANG", "POSIX"}}, {}},
        // LANGUAGE lists several, and wins when it names any.
        {{{"LANGUAGE", "fr:zh_CN:en"}, {"LANG", "de_DE.UTF-8"}}, {"fr", "zh_CN", "en"}},
        {{{"LANGUAGE", "::zh_TW.UTF-8::C:"}, {"LANG", "de_DE.UTF-8"}}, {"zh_TW"}},
        {{{"LANGUAGE", ""}, {"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
        {{{"LANGUAGE", "C:POSIX"}, {"LC_MESSAGES", "en_GB"}}, {"en_GB"}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(preferredLanguages(table(item.variables)), item.expected);
    }
}

} // namespace
} // namespace orvane
