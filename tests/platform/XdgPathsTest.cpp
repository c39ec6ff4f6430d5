/*
 * Checks how XdgPaths turns environment variables into folders. Each case gives it a lookup over a
 * fixed map in place of the process environment, so the expected paths hold whoever runs the
 * tests. The first case sets HOME alone, the second adds overrides, some usable and some not.
 */
#include "platform/linux/XdgPaths.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane {
namespace {

XdgPaths pathsWith(std::map<std::string, std::string> variables)
{
    // The map is captured by value because the lookup outlives this call. A name missing from the
    // map reads as unset, while one mapped to "" reads as set but empty.
    return XdgPaths([variables](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
}

TEST(XdgPathsTest, DefaultsFollowHome)
{
    const auto paths = pathsWith({{"HOME", "/home/ada"}});
    EXPECT_EQ(paths.home(), "/home/ada");
    EXPECT_EQ(paths.supportFolder(), "/home/ada/.local/share/orvane");
    EXPECT_EQ(paths.applicationSupport() / "Halvora", "/home/ada/.local/share/Halvora");
    EXPECT_EQ(paths.otherAppSupport("Claude"), "/home/ada/.config/Claude");
    EXPECT_EQ(paths.otherAppLogs("com.openai.codex"), "/home/ada/.config/com.openai.codex/logs");
    EXPECT_EQ(paths.defaultsFile("orvane"), "/home/ada/.config/orvane/defaults.json");
    EXPECT_EQ(Paths::bundleResources("/opt/Codex"), "/opt/Codex/resources");
    EXPECT_EQ(paths.claudeConfig(), "/home/ada/.claude");
}

TEST(XdgPathsTest, HonoursAbsoluteXdgVariablesOnly)
{
    const auto paths = pathsWith({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/cfg"}});
    EXPECT_EQ(paths.supportFolder(), "/data/orvane");
    EXPECT_EQ(paths.defaultsFile("local.brenloft.Halvora"), "/cfg/local.brenloft.Halvora/defaults.json");

    EXPECT_EQ(pathsWith({{"HOME", "/home/ada"}, {"CLAUDE_CONFIG_DIR", "/cc"}}).claudeConfig(), "/cc");

    // Relative and empty values both give way to the default under HOME: "data" yields
    // /home/ada/.local/share, not a folder below the working directory.
    const auto relative = pathsWith(
        {{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", ""}, {"CLAUDE_CONFIG_DIR", "cc"}});
    EXPECT_EQ(relative.applicationSupport(), "/home/ada/.local/share");
    EXPECT_EQ(relative.configHome(), "/home/ada/.config");
    EXPECT_EQ(relative.claudeConfig(), "/home/ada/.claude");
}

} // namespace
} // namespace orvane
