#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// The libraries the dynamic loader reports opening ("file=NAME [0];  needed by" or "dynamically
// loaded by"), from LD_DEBUG=files output.
std::set<std::string> loaded(const std::string& trace)
{
    static const std::regex opened(R"(file=(\S+) \[\d+\];  (needed|dynamically loaded) by)");
    std::set<std::string> names;
    for (auto match = std::sregex_iterator(trace.begin(), trace.end(), opened); match != std::sregex_iterator();
         ++match) {
        names.insert(std::filesystem::path((*match)[1].str()).filename().string());
    }
    return names;
}

std::vector<std::string> desktopLibraries(const std::set<std::string>& names)
{
    static const std::regex desktop(R"(^(libQt|libxcb|libX11|libatspi|orvane_ui))");
    std::vector<std::string> found;
    for (const auto& name : names) {
        if (std::regex_search(name, desktop)) {
            found.push_back(name);
        }
    }
    return found;
}

// The hook runs at every prompt of every Claude Code session and the snapshot from scripts: they
// must neither pay for Qt nor reach for a display.
TEST(LoadedLibrariesTest, ShortModesLoadNoDesktopLibrary)
{
    struct Case
    {
        std::string arguments;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"--claude-hook", R"({"session_id":"abc","hook_event_name":"UserPromptSubmit","cwd":"/work"})"},
        {"--snapshot", ""},
    };
    for (const auto& item : cases) {
        TemporaryFolder home;
        const auto feeder = item.input.empty() ? "" : "cat '" + home.write("stdin.txt", item.input).string() + "'";
        const auto outcome = testing::runProgram(home, item.arguments, feeder, "LD_DEBUG=files");
        EXPECT_EQ(outcome.status, 0) << item.arguments << outcome.error;
        const auto names = loaded(outcome.error);
        // Proves the trace was read at all.
        EXPECT_TRUE(names.count("libc.so.6")) << item.arguments;
        EXPECT_EQ(desktopLibraries(names), std::vector<std::string>()) << item.arguments;
    }
}

// The trace also sees what is opened with dlopen, which is how the desktop module and with it Qt
// come in: only the application mode opens it.
TEST(LoadedLibrariesTest, TheApplicationModeOpensTheDesktopModule)
{
    TemporaryFolder home;
    const auto outcome = testing::runProgram(home, "", "", "LD_DEBUG=files");
    EXPECT_TRUE(loaded(outcome.error).count("orvane_ui.so"));
}

} // namespace
} // namespace orvane
