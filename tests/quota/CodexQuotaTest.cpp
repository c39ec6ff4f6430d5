/*
 * Checks three things about the Codex quota: how it is decoded from one JSON reply line, how the
 * share left is looked up by a window's length, and where the codex executable is searched for.
 * Times are passed in as numbers, so no result depends on the clock. The search tests use fakes
 * for the workspace and the home folder and a lambda for the environment, which keeps the real
 * home and PATH out of play. The order of the candidates matters, because the executable chosen is
 * the first usable one in that order.
 */
#include "quota/CodexQuota.h"

#include "fakes/FakePaths.h"
#include "fakes/FakeWorkspace.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

namespace orvane {
namespace {

using testing::FakePaths;
using testing::FakeWorkspace;
using testing::TemporaryFolder;
using Window = CodexQuota::Window;

std::string fixtureReply()
{
    std::ifstream stream(ORVANE_FIXTURES "/codex/app-server-replies.jsonl");
    std::string line;
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // and stops at the first line that begins with this id.
    while (std::getline(stream, line) && line.rfind("{\"id\":1,", 0) != 0) { }
    return line;
}

Environment variables(std::map<std::string, std::string> table)
{
    // The table is captured by copy, so the function outlives the argument. A name that is not in
    // it gives nullopt, which differs from a variable set to an empty text.
    return [table](const std::string& name) -> std::optional<std::string> {
        const auto found = table.find(name);
        return found == table.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

TEST(CodexQuotaTest, DecodesTheAppServersRateLimitReply)
{
    const auto quota = CodexQuota::decode(fixtureReply());
    ASSERT_TRUE(quota.has_value());
    EXPECT_EQ(quota->primary, (Window {42, 300, 2000000000}));
    EXPECT_EQ(quota->secondary, (Window {17, 10080, 2000500000}));
    // The time lies before both resets, so both windows still count: (100 - 42) / 100 = 0.58, and
    // likewise 0.83 for the window of 10080 minutes, which is seven days.
    EXPECT_DOUBLE_EQ(*quota->remaining(300, 1'900'000'000), 0.58);
    EXPECT_DOUBLE_EQ(*quota->remaining(10080, 1'900'000'000), 0.83);
}

TEST(CodexQuotaTest, PrefersTheCodexLimitAndRejectsMalformedReplies)
{
    // This fallback uses 10 percent of 300 minutes, so a result with those numbers shows that the
    // general block was taken.
    const std::string byDefault = R"("rateLimits":{"primary":{"usedPercent":10,"windowDurationMins":300}})";
    // A codex entry replaces the general block whole: its missing primary stays empty and is not
    // filled from there. A null entry or table falls back instead. A malformed entry spoils the
    // reply even under another name, as the spark window without usedPercent shows. A length of
    // 300.0 passes as a whole number, 300.5 does not.
    const struct
    {
        std::string line;
        std::optional<CodexQuota> expected;
    } cases[] = {
        {"{\"id\":1,\"result\":{" + byDefault + R"(,"rateLimitsByLimitId":{"codex":null}}})",
         CodexQuota {Window {10, 300, std::nullopt}, std::nullopt}},
        {"{\"id\":1,\"result\":{" + byDefault
             + R"(,"rateLimitsByLimitId":{"other":null,"codex":{"secondary":{"usedPercent":5.5,"resetsAt":9}}}}})",
         CodexQuota {std::nullopt, Window {5.5, std::nullopt, 9}}},
        {"{\"id\":1,\"result\":{" + byDefault + R"(,"rateLimitsByLimitId":{"spark":{"primary":{}}}}})", std::nullopt},
        {"{\"result\":{" + byDefault + R"(,"rateLimitsByLimitId":null}})",
         CodexQuota {Window {10, 300, std::nullopt}, std::nullopt}},
        {R"({"result":{"rateLimits":{"primary":{"usedPercent":10,"windowDurationMins":300.0}}}})",
         CodexQuota {Window {10, 300, std::nullopt}, std::nullopt}},
        {R"({"result":{"rateLimits":{"primary":{"usedPercent":10,"windowDurationMins":300.5}}}})", std::nullopt},
        {R"({"result":{"rateLimits":{"primary":{"usedPercent":"10"}}}})", std::nullopt},
        {R"({"result":{"rateLimits":{"primary":null,"secondary":{"usedPercent":1,"resetsAt":null}}}})",
         CodexQuota {std::nullopt, Window {1, std::nullopt, std::nullopt}}},
        {R"({"result":{"rateLimits":[]}})", std::nullopt},
        {R"({"result":{}})", std::nullopt},
        {R"({"result":null})", std::nullopt},
        {R"({"id":1,"error":{"code":-1}})", std::nullopt},
        {R"({"result":{"rateLimits":)", std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.line);
        EXPECT_EQ(CodexQuota::decode(example.line), example.expected);
    }
}

TEST(CodexQuotaTest, RemainingPicksTheWindowByItsLength)
{
    constexpr double now = 1'000'000;
    // Use from 0 to 100 is valid at both ends, and anything outside gives no value rather than a
    // clamped one. A window whose reset time has come, even at this very second, gives none
    // either, since its percentage describes a period that is over.
    const struct
    {
        Window window;
        std::optional<double> expected;
    } windows[] = {
        {{40, 300, std::nullopt}, 0.6},          {{0, 300, now + 1}, 1.0},
        {{100, 300, std::nullopt}, 0.0},         {{101, 300, std::nullopt}, std::nullopt},
        {{-1, 300, std::nullopt}, std::nullopt}, {{40, 300, now - 1}, std::nullopt},
        {{40, 300, now}, std::nullopt},
    };
    for (const auto& example : windows) {
        SCOPED_TRACE(example.window.usedPercent);
        EXPECT_EQ(example.window.remaining(now), example.expected);
    }
    // The long window stands first here, so a lookup by position instead of length would return
    // the wrong share.
    const CodexQuota swapped {Window {90, 10080, std::nullopt}, Window {25, 300, std::nullopt}};
    EXPECT_EQ(swapped.remaining(300, now), 0.75);
    // The comparison is exact: (100 - 90) / 100 gives 0.1, while 1 - 0.9 gives 0.09999999999999998
    // in doubles and would fail.
    EXPECT_EQ(swapped.remaining(10080, now), 0.1);
    EXPECT_EQ(swapped.remaining(60, now), std::nullopt);
    // A window without a length matches no request, even when it is the only one.
    const CodexQuota unlabelled {Window {10, std::nullopt, std::nullopt}, std::nullopt};
    EXPECT_EQ(unlabelled.remaining(300, now), std::nullopt);
}

TEST(CodexQuotaTest, CandidatesComeFromTheAppThenAbsolutePathEntriesThenInstallFolders)
{
    const FakePaths paths("/home/ada");
    FakeWorkspace workspace;
    workspace.locations["com.openai.codex"] = "/opt/Codex";
    // The PATH splits into bin, an empty entry, /usr/bin, /snap/bin and another empty entry. Only
    // the two absolute ones may give candidates; the others would depend on the current directory.
    const auto found = CodexQuota::candidates(workspace, paths, variables({{"PATH", "bin::/usr/bin:/snap/bin:"}}));
    const std::vector<std::filesystem::path> expected {
        "/opt/Codex/resources/codex-cli/CodexCLI.app/Contents/MacOS/codex",
        "/opt/Codex/resources/codex-cli/bin/codex",
        "/opt/Codex/resources/codex",
        "/usr/bin/codex",
        "/snap/bin/codex",
        "/home/ada/.local/bin/codex",
        "/opt/homebrew/bin/codex",
        "/usr/local/bin/codex",
    };
    EXPECT_EQ(found, expected);
    const auto withoutApp = CodexQuota::candidates(FakeWorkspace(), paths, variables({}));
    // Without the app and a PATH, just the last three expected entries remain, the fixed install
    // folders.
    EXPECT_EQ(withoutApp, std::vector<std::filesystem::path>(expected.end() - 3, expected.end()));
}

TEST(CodexQuotaTest, ChoosesTheFirstExecutableFile)
{
    TemporaryFolder folder;
    const auto executable = [&](const std::filesystem::path& relative, mode_t mode = 0755) {
        const auto file = folder.write(relative, "#!/bin/sh\n");
        // An explicit chmod makes the mode exact, whatever the umask left on the new file.
        chmod(file.c_str(), mode);
        return file;
    };
    const FakePaths paths(folder / "home");
    FakeWorkspace workspace;
    workspace.locations["com.openai.codex"] = folder / "Codex";
    // The first two folders are traps, a file without execute permission and a directory named
    // codex, so the search must pass both to reach tools.
    const auto path = variables(
        {{"PATH",
          (folder / "plain").string() + ":" + (folder / "folder").string() + ":" + (folder / "tools").string()}});

    // Also executable, but later in the candidate order than the codex-cli one, which must win.
    executable("Codex/resources/codex");
    const auto bundled = executable("Codex/resources/codex-cli/bin/codex");
    const auto onPath = executable("tools/codex");
    executable("plain/codex", 0644);
    // Directories normally carry execute bits too, so checking permissions alone would accept this
    // one.
    std::filesystem::create_directories(folder / "folder/codex");
    EXPECT_EQ(CodexQuota::executable(workspace, paths, path), bundled);
    EXPECT_EQ(CodexQuota::executable(FakeWorkspace(), paths, path), onPath);

    // The folder under home comes before the system-wide ones, so a codex installed on the test
    // machine cannot change the result.
    const auto local = executable("home/.local/bin/codex");
    EXPECT_EQ(CodexQuota::executable(FakeWorkspace(), paths, variables({})), local);
}

} // namespace
} // namespace orvane
