/*
 * Runs the snapshot command over recorded Codex session logs and checks the JSON it prints. Most
 * cases go through ModeRunner in this process, with fake paths, defaults and workspace and a fixed
 * clock; one starts the built program, and one builds the document straight from a UsageSnapshot.
 * Each fixture test gets its own temporary home, holding both the logs and the cache, so a second
 * run inside a test meets the cache the first one left. That is how the tests show that events
 * aren't counted twice.
 */
#include "app/SnapshotCommand.h"

#include "app/ModeRunner.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/MemoryUserDefaults.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// 2026-12-18T23:53:54Z: an hour after the fixture sessions, the same UTC day.
constexpr double fixtureEvening = 1797638034.815;

// A Codex home holding the real session logs of both recorded Codex versions.
void copyFixtureLogs(const std::filesystem::path& codexHome)
{
    // Both versions' logs go into one dated folder. copy_file throws if the name is already there,
    // so the file names must differ between the versions.
    const auto day = codexHome / "sessions" / "2026" / "12" / "18";
    std::filesystem::create_directories(day);
    for (const char* version : {"0.177.3", "0.120.0"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(ORVANE_FIXTURES) / "codex" / version)) {
            if (entry.path().extension() == ".jsonl") {
                std::filesystem::copy_file(entry.path(), day / entry.path().filename());
            }
        }
    }
}

class SnapshotCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Which events belong to today depends on the local day, so the zone is pinned before
        // anything runs. The setting stays in force for later tests in the same process.
        setenv("TZ", "UTC", 1);
        copyFixtureLogs(home / ".codex");
    }

    std::string run(std::vector<std::string> words)
    {
        // The common words go in front, so a test passes just its extra options. Root and cache
        // both lie in the temporary home, away from the user's own data.
        words.insert(words.begin(),
                     {"orvane", "--snapshot", "--root", (home / ".codex").string(), "--cache",
                      (home / "cache.sqlite").string()});
        std::istringstream input;
        std::ostringstream output;
        std::ostringstream error;
        const Invocation invocation {words,
                                     paths,
                                     [this]() -> UserDefaults& { return defaults; },
                                     [this]() -> const Workspace& { return workspace; },
                                     [](const std::string&) { return std::nullopt; },
                                     input,
                                     output,
                                     error,
                                     [](const std::filesystem::path&, const std::filesystem::path&) { return 0; },
                                     [] { return fixtureEvening; }};
        // The status and the error stream are not passed on. A run that prints nothing shows up in
        // the callers as a JSON parse exception.
        ModeRunner::run(invocation);
        return output.str();
    }

    TemporaryFolder home;
    testing::FakePaths paths {home.path()};
    testing::MemoryUserDefaults defaults;
    testing::FakeWorkspace workspace;
};

TEST_F(SnapshotCommandTest, PrintsTheFixtureTotalsOnce)
{
    const std::string text = run({});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], '\n');
    const auto snapshot = nlohmann::json::parse(text);

    // Counts the keys, so adding or removing one in the document fails here until the number is
    // changed.
    EXPECT_EQ(snapshot.size(), 19u);
    // Input and output make up the total: 48000 + 4440 = 52440. The 42000 cached tokens are not
    // added on top.
    EXPECT_EQ(snapshot["todayTokens"], 52440);
    EXPECT_EQ(snapshot["todayInput"], 48000);
    EXPECT_EQ(snapshot["todayOutput"], 4440);
    EXPECT_EQ(snapshot["todayCached"], 42000);
    EXPECT_EQ(snapshot["events"], 12);
    EXPECT_EQ(snapshot["files"], 4);
    EXPECT_EQ(snapshot["resets"], 0);
    EXPECT_EQ(snapshot["project"], "/home/user/src/app");
    EXPECT_EQ(snapshot["projectTokens"], 52440);
    EXPECT_EQ(snapshot["models"], nlohmann::json::parse(R"([{"model":"mock-model","tokens":52440}])"));
    EXPECT_EQ(snapshot["warnings"], nlohmann::json::array());
    EXPECT_EQ(snapshot["threadID"], "");
    EXPECT_FALSE(snapshot["isRunning"]);
    // Slashes come out escaped, keys sorted.
    EXPECT_NE(text.find(R"("project": "\/home\/user\/src\/app")"), std::string::npos);
    // Parsing would lose the printed order, so key positions are compared in the raw text.
    EXPECT_LT(text.find("\"approxTPS\""), text.find("\"events\""));
    EXPECT_LT(text.find("\"todayTokens\""), text.find("\"warnings\""));

    // A second run finds nothing new to add.
    EXPECT_EQ(nlohmann::json::parse(run({}))["events"], 12);
}

TEST_F(SnapshotCommandTest, ProjectOptionAndViewedWithoutTheApp)
{
    const auto other = nlohmann::json::parse(run({"--project", "/elsewhere"}));
    EXPECT_EQ(other["project"], "/elsewhere");
    // Only the project figure is narrowed by the option; no logged session belongs to this path.
    EXPECT_EQ(other["projectTokens"], 0);
    EXPECT_EQ(other["todayTokens"], 52440); // the day covers the whole source
    EXPECT_TRUE(other["approxTPS"].is_null());

    // No Codex app runs: the snapshot is computed without a viewed thread.
    const auto viewed = nlohmann::json::parse(run({"--viewed"}));
    EXPECT_EQ(viewed["threadID"], "");
    EXPECT_EQ(viewed["todayTokens"], 52440);
}

TEST_F(SnapshotCommandTest, BytesThatAreNoUtf8StillPrint)
{
    // A project path is whatever bytes the command line carried; they are shown repaired.
    const auto snapshot = nlohmann::json::parse(run({"--project", "/home/caf\xE9"}));
    // The lone byte E9 is not valid UTF-8, and the JSON library's default dump throws on such a
    // string. It has to be replaced by U+FFFD before or while printing.
    EXPECT_EQ(snapshot["project"], "/home/caf\uFFFD");
}

TEST_F(SnapshotCommandTest, TheProgramPrintsTheSnapshotAndAddsNothingOnASecondRun)
{
    const std::string arguments
        = "--snapshot --root '" + (home / ".codex").string() + "' --cache '" + (home / "cache.sqlite").string() + "'";
    // Both passes share one cache file: were the logs added again, the second would report 24
    // events. The figures for today are left out, as this run is given no fixed clock.
    for (int pass = 0; pass < 2; ++pass) {
        const auto outcome = testing::runProgram(home, arguments, "", "TZ=UTC");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.error, "");
        const auto snapshot = nlohmann::json::parse(outcome.output);
        EXPECT_EQ(snapshot["events"], 12);
        EXPECT_EQ(snapshot["files"], 4);
        EXPECT_EQ(snapshot["projectTokens"], 52440);
    }
}

TEST(SnapshotDocumentTest, AbsentNumbersAreNullAndModelsKeepTheirOrder)
{
    UsageSnapshot snapshot;
    // Sorting by name would put "a" first, so this order shows that the list is passed on as it
    // stands.
    snapshot.models = {{"b", 5}, {"a", 3}};
    // The speed is set without its time, which shows that each is written on its own: 12.5 for
    // one, null for the other.
    snapshot.historySpeed = 12.5;
    const auto document = SnapshotCommand::document(snapshot, {"one"});
    EXPECT_TRUE(document["approxTPS"].is_null());
    EXPECT_TRUE(document["todayPeakTPS"].is_null());
    EXPECT_TRUE(document["historySpeedTime"].is_null());
    EXPECT_EQ(document["historyTPS"], 12.5);
    EXPECT_EQ(document["models"], nlohmann::json::parse(R"([{"model":"b","tokens":5},{"model":"a","tokens":3}])"));
    EXPECT_EQ(document["warnings"], nlohmann::json::array({"one"}));
}

} // namespace
} // namespace orvane
