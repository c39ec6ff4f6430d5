/*
 * A configuration is written into a temporary home, read back through fake paths and compared as
 * an appearance. The first test varies the JSON, the second its size. A missing file, broken JSON
 * and an unsupported value all give nullopt, so the result does not tell them apart.
 */
#include "host/ClaudeDesktopAppearance.h"

#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ClaudeDesktopAppearanceTest, ReadsTheUserThemeMode)
{
    const struct
    {
        std::optional<std::string> config;
        std::optional<HostAppearance> expected;
    } cases[] = {
        {R"({"userThemeMode":"dark","locale":"en-US"})", HostAppearance::dark},
        {R"({"userThemeMode":"light"})", HostAppearance::light},
        {R"({"userThemeMode":"system"})", std::nullopt},
        {R"({"userThemeMode":"Dark"})", std::nullopt},
        {R"({"userThemeMode":1})", std::nullopt},
        {R"({})", std::nullopt},
        {R"(["dark"])", std::nullopt},
        {R"({"userThemeMode":"dark")", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& item : cases) {
        // The last case writes no file, so it needs a home of its own: in a shared one it would
        // read what the case before it left.
        testing::TemporaryFolder home;
        if (item.config) {
            home.write(".config/Claude/config.json", *item.config);
        }
        EXPECT_EQ(ClaudeDesktopAppearance::read(testing::FakePaths(home.path())), item.expected)
            << item.config.value_or("no file");
    }
}

TEST(ClaudeDesktopAppearanceTest, ReadsUpToEightMebibytes)
{
    const std::string setting = R"({"userThemeMode":"dark"})";
    for (const std::uintmax_t size :
         {HostAppearances::configurationSizeLimit, HostAppearances::configurationSizeLimit + 1}) {
        testing::TemporaryFolder home;
        std::string padded = setting;
        // Blanks after the object are legal JSON, so only the size decides: at the limit the
        // result is dark, one byte above it nullopt.
        padded.resize(static_cast<std::size_t>(size), ' ');
        home.write(".config/Claude/config.json", padded);
        const auto expected
            = size > HostAppearances::configurationSizeLimit ? std::nullopt : std::optional(HostAppearance::dark);
        EXPECT_EQ(ClaudeDesktopAppearance::read(testing::FakePaths(home.path())), expected) << size;
    }
}

} // namespace
} // namespace orvane
