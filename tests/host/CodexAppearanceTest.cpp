/*
 * Configuration text goes into config.toml in a temporary folder and comes back as a theme. The
 * cases pin down a reading line by line: headers enter and leave the desktop table, and inside it
 * each matching line replaces the result so far. The last test covers what rejects the file as a
 * whole.
 */
#include "host/CodexAppearance.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

std::optional<HostAppearance> readConfig(std::string_view contents)
{
    testing::TemporaryFolder root;
    root.write("config.toml", contents);
    // read takes the folder and finds config.toml in it by itself, so the file name used above is
    // part of what is tested.
    return CodexAppearance::read(root.path());
}

TEST(CodexAppearanceTest, ReadsTheThemeOfTheDesktopTableOnly)
{
    // Two cases are wider than TOML: U+2028 ends a line, and U+00A0 and U+3000 count as blanks
    // around the equals sign.
    const struct
    {
        const char* config;
        std::optional<HostAppearance> expected;
    } cases[] = {
        {"[desktop]\nappearanceTheme = 'dark' # chosen in settings\n", HostAppearance::dark},
        {"model = \"o3\"\n\n  [desktop]   # the app's own table\n\tappearanceTheme=\"light\"\t\n",
         HostAppearance::light},
        {"[desktop]\r\nappearanceTheme = \"dark\"\r\n", HostAppearance::dark},
        {"[desktop]\u2028appearanceTheme = \"dark\"", HostAppearance::dark},
        {"[desktop]\nappearanceTheme\u00A0=\u3000\"dark\"\n", HostAppearance::dark},
        // Outside the desktop table, or in one of its sub-tables.
        {"appearanceTheme = \"dark\"\n[desktop]\n", std::nullopt},
        {"[desktop.fonts]\nappearanceTheme = \"dark\"\n", std::nullopt},
        {"[desktop]\n[desktop.fonts]\nappearanceTheme = \"dark\"\n", std::nullopt},
        {"[ desktop ]\nappearanceTheme = \"dark\"\n", std::nullopt},
        {"[desktop] x\nappearanceTheme = \"dark\"\n", std::nullopt},
        // The last matching line wins; "system" resets.
        {"[desktop]\nappearanceTheme = \"light\"\nappearanceTheme = \"system\"\n", std::nullopt},
        {"[desktop]\nappearanceTheme = \"light\"\n[other]\n[desktop]\nappearanceTheme = 'dark'\n",
         HostAppearance::dark},
        // Lines that do not match leave the result as it was.
        {"[desktop]\nappearanceTheme = \"light\"\nappearanceTheme = \"Dark\"\n", HostAppearance::light},
        {"[desktop]\nappearanceTheme = \"light\"\nappearanceTheme = \"dark'\n", HostAppearance::light},
        {"[desktop]\nappearanceTheme = \"light\"\nappearanceTheme = \"dark\" x\n", HostAppearance::light},
        {"[desktop]\nappearanceTheme = \"light\"\nappearanceThemes = \"dark\"\n", HostAppearance::light},
        {"[desktop]\nappearanceTheme = \"light\"\n# appearanceTheme = \"dark\"\n", HostAppearance::light},
        {"", std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(readConfig(item.config), item.expected) << item.config;
    }
}

TEST(CodexAppearanceTest, UnreadableConfigurationGivesNone)
{
    testing::TemporaryFolder root;
    EXPECT_EQ(CodexAppearance::read(root.path()), std::nullopt);
    // The setting stands before the byte 0xFF, which cannot occur in UTF-8, so nullopt shows that
    // one bad byte rejects the file and not just its line.
    EXPECT_EQ(readConfig("[desktop]\nappearanceTheme = \"dark\"\n\xFF\n"), std::nullopt);

    std::string oversized = "[desktop]\nappearanceTheme = \"dark\"\n";
    // The text ends in a line break, so the padding becomes a comment line and leaves the setting
    // intact.
    oversized.resize(HostAppearances::configurationSizeLimit + 1, '#');
    EXPECT_EQ(readConfig(oversized), std::nullopt);
    oversized.resize(HostAppearances::configurationSizeLimit);
    EXPECT_EQ(readConfig(oversized), HostAppearance::dark);
}

} // namespace
} // namespace orvane
