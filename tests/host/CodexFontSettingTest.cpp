/*
 * The tests follow the search for a theme's interface font from a whole configuration down to
 * single values. read accepts the setting under a header, as dotted keys, in an inline table or as
 * JSON inside a string, while quoted and inlineFamily are called directly on the text of one
 * value. nullopt means that nothing usable was found; an empty quoted string is still a value.
 */
#include "host/CodexFontSetting.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using std::nullopt;

std::optional<std::string> readConfig(std::string_view contents, bool dark)
{
    testing::TemporaryFolder root;
    // The file's path goes to read, not its folder, and the flag picks the dark or the light
    // theme.
    return CodexFontSetting::read(root.write("config.toml", contents), dark);
}

TEST(CodexFontSettingTest, FindsTheInterfaceFamilyOfTheChromeTheme)
{
    const struct
    {
        const char* config;
        // Both results come from the same text, read once per theme, so a family set for one theme
        // must not show up for the other.
        std::optional<std::string> dark;
        std::optional<std::string> light;
    } cases[] = {
        {"[desktop.appearanceDarkChromeTheme.fonts]\nui = \"Inter\"\n", "Inter", nullopt},
        {"[desktop]\nappearanceLightChromeTheme = { fonts = { ui = 'SF Pro', code = 'Menlo' } }\n", nullopt, "SF Pro"},
        {"[desktop]\nappearanceDarkChromeTheme.fonts.ui = 'Inter'\nappearanceLightChromeTheme.fonts.ui = 'Geist'\n",
         "Inter", "Geist"},
        {"[desktop.appearanceDarkChromeTheme]\nfonts = { code = \"Menlo\", ui = \"Inter, sans-serif\" }\n",
         "Inter, sans-serif", nullopt},
        // The theme written as JSON text inside a TOML string.
        {"[desktop]\nappearanceDarkChromeTheme = '{\"accent\": \"#fff\", \"fonts\": {\"ui\": \"Inter\"}}'\n", "Inter",
         nullopt},
        {"[desktop]\nappearanceDarkChromeTheme = '{\"fonts\": {\"ui\": 12}}'\n", nullopt, nullopt},
        {"[desktop]\nappearanceDarkChromeTheme = '{\"colors\": {}}'\n", nullopt, nullopt},
        // Blanks around everything, CRLF line ends, comments and keys of other tables.
        {"model = 'o3'\r\n# [desktop.appearanceDarkChromeTheme.fonts]\r\n  [desktop.appearanceDarkChromeTheme.fonts]  "
         "\r\n\tcode = 'Menlo'\r\n\t ui\t=  'Inter' # chosen\r\n",
         "Inter", nullopt},
        {"[desktop.appearanceDarkChromeTheme.fonts]\n[other]\nui = 'Inter'\n", nullopt, nullopt},
        // A header without its "]" keeps the table it is in.
        {"[desktop.appearanceDarkChromeTheme.fonts]\n[broken\nui = 'Inter'\n", "Inter", nullopt},
        // Before any header a key has a leading dot and matches nothing.
        {"desktop.appearanceDarkChromeTheme.fonts.ui = 'Inter'\n", nullopt, nullopt},
        // Only the first matching line counts, even when its value cannot be read.
        {"[desktop.appearanceDarkChromeTheme.fonts]\nui = Inter\nui = 'Geist'\n", nullopt, nullopt},
        {"[desktop.appearanceDarkChromeTheme.fonts]\nui = 'Inter'\nui = 'Geist'\n", "Inter", nullopt},
        {"", nullopt, nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(readConfig(item.config, true), item.dark) << item.config;
        EXPECT_EQ(readConfig(item.config, false), item.light) << item.config;
    }
}

TEST(CodexFontSettingTest, ReadsTomlStringValues)
{
    const struct
    {
        const char* text;
        std::optional<std::string> value;
    } cases[] = {
        {"\"Inter\"", "Inter"},
        {"'SF Pro'", "SF Pro"},
        {"\"Inter\" # a comment", "Inter"},
        {"'Inter', code = 'Menlo'", "Inter"},
        {R"("say \"Inter\" \u0041")", "say \"Inter\" A"},
        {R"('C:\fonts\x')", R"(C:\fonts\x)"},
        {R"('it\'s')", R"(it\)"},
        // Escapes JSON does not know leave the text as written.
        {R"("bad \q escape")", R"(bad \q escape)"},
        {"\"\"", ""},
        {"\"unterminated", nullopt},
        {R"("escaped end\")", nullopt},
        {"Inter", nullopt},
        {"", nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(CodexFontSetting::quoted(item.text), item.value) << item.text;
    }
}

TEST(CodexFontSettingTest, FindsTheFamilyInAnInlineFontsTable)
{
    // ui must be a whole key inside fonts, so xui, myfonts and a ui after the closing brace of
    // fonts do not match. A fonts key that holds a plain string does not end the search: the next
    // one gives Later. A missing closing brace does no harm once the value is complete.
    const struct
    {
        const char* text;
        std::optional<std::string> family;
    } cases[] = {
        {"{ fonts = { ui = 'SF Pro', code = 'Menlo' } }", "SF Pro"},
        {"fonts={ui=\"Inter\"}", "Inter"},
        {"{ accent = 'x', fonts = { code = 'Menlo', ui = 'Geist' } }", "Geist"},
        {"fonts = { ui = 'Open ended'", "Open ended"},
        {"{ fonts = 'plain', fonts = { ui = 'Later' } }", "Later"},
        {"{ fonts = { code = 'Menlo' }, ui = 'Outside' }", nullopt},
        {"{ fonts = { xui = 'Inter' } }", nullopt},
        {"{ myfonts = { ui = 'Inter' } }", nullopt},
        {"{ fonts = { ui = Inter } }", nullopt},
        {"{ colors = {} }", nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(CodexFontSetting::inlineFamily(item.text), item.family) << item.text;
    }
}

TEST(CodexFontSettingTest, UnreadableConfigurationGivesNone)
{
    const std::string setting = "[desktop.appearanceDarkChromeTheme.fonts]\nui = 'Inter'\n";
    testing::TemporaryFolder root;
    EXPECT_EQ(CodexFontSetting::read(root / "config.toml", true), nullopt);
    // 0xC3 starts a two-byte UTF-8 sequence and 0x28 cannot continue it, so the file is refused
    // although the setting before it is well formed.
    EXPECT_EQ(readConfig(setting + "\xC3\x28\n", true), nullopt);

    std::string large = setting;
    // The padding forms a comment line after the setting, so size is the only thing that changes
    // between the two reads.
    large.resize(CodexFontSetting::configurationSizeLimit, '#');
    EXPECT_EQ(readConfig(large, true), "Inter");
    large.push_back('#');
    EXPECT_EQ(readConfig(large, true), nullopt);
}

} // namespace
} // namespace orvane
