/*
 * Checks which appearance is read from themeMode in Antigravity's config.json, each content
 * written to a temporary home of its own. A missing file or setting counts as dark, while content
 * that cannot be used gives no appearance.
 */
#include "host/AntigravityAppearance.h"

#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvane {
namespace {

std::optional<HostAppearance> readConfig(std::string_view contents)
{
    testing::TemporaryFolder home;
    home.write(".gemini/config/config.json", contents);
    return AntigravityAppearance::read(testing::FakePaths(home.path()));
}

TEST(AntigravityAppearanceTest, DarkIsTheDefaultOnlyWhenNothingIsSet)
{
    // A value of the wrong type counts as unset: themeMode 2 gives dark. An unknown mode name, a
    // root that is no object and broken or empty JSON give none.
    const struct
    {
        const char* config;
        std::optional<HostAppearance> expected;
    } cases[] = {
        {R"({"userSettings":{"themeMode":"THEME_MODE_LIGHT"}})", HostAppearance::light},
        {R"({"userSettings":{"themeMode":"THEME_MODE_DARK"}})", HostAppearance::dark},
        {R"({"userSettings":{"themeMode":"THEME_MODE_UNSPECIFIED"}})", HostAppearance::dark},
        {R"({"userSettings":{"themeMode":"THEME_MODE_SOLARIZED"}})", std::nullopt},
        {R"({"userSettings":{"themeMode":2}})", HostAppearance::dark},
        {R"({"userSettings":{}})", HostAppearance::dark},
        {R"({"userSettings":"THEME_MODE_LIGHT"})", HostAppearance::dark},
        {R"({})", HostAppearance::dark},
        {R"([{"userSettings":{"themeMode":"THEME_MODE_LIGHT"}}])", std::nullopt},
        {R"({"userSettings":)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(readConfig(item.config), item.expected) << item.config;
    }
}

TEST(AntigravityAppearanceTest, MissingFileIsDarkButAnUnreadableOneIsNone)
{
    testing::TemporaryFolder home;
    const testing::FakePaths paths(home.path());
    EXPECT_EQ(AntigravityAppearance::read(paths), HostAppearance::dark);

    // A folder under the file's name: the path exists but cannot be read as a file, unlike the
    // missing path above.
    std::filesystem::create_directories(home / ".gemini/config/config.json");
    EXPECT_EQ(AntigravityAppearance::read(paths), std::nullopt);

    std::string oversized = R"({"userSettings":{"themeMode":"THEME_MODE_LIGHT"}})";
    // Trailing spaces keep the JSON valid, so only the size, one byte over the limit, can turn
    // light into none.
    oversized.resize(HostAppearances::configurationSizeLimit + 1, ' ');
    EXPECT_EQ(readConfig(oversized), std::nullopt);
}

} // namespace
} // namespace orvane
