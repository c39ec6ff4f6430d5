/*
 * Drives refresh passes one at a time and checks what each leaves in the model, the cache and the
 * queues. A refresh puts its pass on the usage queue; pass() runs that item, then settles the
 * harness so that the main-queue half reaches the published values. Tests place logs, hook states
 * or faults between passes, so the order of placing, refreshing and passing is what the cases turn
 * on. Statuses are held in Chinese and turned into the interface language by strings().diagnostic.
 */
#include "agents/ClaudeHookState.h"
#include "model/MeterModel.h"
#include "model/MeterModelHarness.h"
#include "store/UsageStore.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::MeterModelHarness;

const std::filesystem::path codexFixtures = std::filesystem::path(ORVANE_FIXTURES) / "codex";

class MeterModelRefreshTest : public ::testing::Test
{
protected:
    MeterModelHarness harness;
    // Built from `harness`, which must stay declared first. The harness keeps its own reference to
    // the same model, so dropping this one alone does not end it.
    std::shared_ptr<MeterModel> model = harness.make();

    // The four Codex session logs of the fixtures, as the Codex CLI lays them out.
    void placeCodexLogs()
    {
        const auto day = harness.root / "sessions" / "2026" / "12" / "18";
        std::filesystem::create_directories(day);
        for (const char* version : {"0.120.0", "0.177.3"}) {
            for (const auto& entry : std::filesystem::directory_iterator(codexFixtures / version)) {
                if (entry.path().extension() == ".jsonl") {
                    std::filesystem::copy_file(entry.path(), day / entry.path().filename());
                }
            }
        }
    }

    std::int64_t usageRows() const
    {
        std::int64_t count = 0;
        UsageStore(harness.root, harness.database, true)
            .rows("SELECT COUNT(*) FROM usage", {}, [&](const SqliteStatement& row) { count = row.integer(0); });
        return count;
    }

    void pass()
    {
        // A failed ASSERT here leaves only pass(), not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(harness.usage().runOne());
        harness.settle();
    }
};

TEST_F(MeterModelRefreshTest, ARefreshWhileOneRunsIsDropped)
{
    model->refresh();
    model->refresh();
    EXPECT_EQ(harness.usage().pending.size(), 1U);
    pass();
    model->refresh();
    EXPECT_EQ(harness.usage().pending.size(), 1U) << "the next refresh after the pass starts one";
}

TEST_F(MeterModelRefreshTest, APassWithNothingNewChangesNothingAndWritesNothing)
{
    placeCodexLogs();
    model->agent = AgentIdentity {"org.gnome.Terminal", "Terminal", AgentSource::claude};
    // Dated 11:59 UTC, a minute before the harness's clock, so the later event at noon can be told
    // apart by `updated`.
    ClaudeHookState::write(R"({"session_id":"s-hook","hook_event_name":"Stop","cwd":"/w"})",
                           harness.database.parent_path(), MeterModelHarness::noon - 60);
    model->refresh();
    pass();
    ASSERT_FALSE(model->knownSessions.empty());
    ASSERT_EQ(model->agentSessions->size(), 1U);
    const int changes = harness.changes;
    // In SQLite's write-ahead mode a commit goes to the -wal file while the database file may stay
    // untouched, so both are watched. file_size throws when there is no log, so one has to be
    // present.
    const auto cacheState = [&] {
        return std::pair(std::filesystem::last_write_time(harness.database),
                         std::filesystem::file_size(harness.database.string() + "-wal"));
    };
    const auto before = cacheState();
    int assignments = 0;
    const auto watch = model->subscribeWillChange([&] { ++assignments; });

    for (int tick = 0; tick < 3; ++tick) {
        model->refresh();
        pass();
    }
    EXPECT_EQ(harness.changes, changes) << "nothing to show anew";
    EXPECT_EQ(assignments, 0) << "nothing assigned that the views would read again";
    EXPECT_EQ(cacheState(), before) << "the cache and its log are left alone";

    // A new hook event is stored and shown.
    ClaudeHookState::write(R"({"session_id":"s-hook","hook_event_name":"UserPromptSubmit","cwd":"/w"})",
                           harness.database.parent_path(), MeterModelHarness::noon);
    model->refresh();
    pass();
    EXPECT_GT(harness.changes, changes);
    EXPECT_EQ(model->agentSessions->front().updated, MeterModelHarness::noon);
}

TEST_F(MeterModelRefreshTest, StatusCountsTheLogFilesOrShowsTheFirstWarning)
{
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "没有找到 Codex 本地会话记录");
    EXPECT_FALSE(*model->loading);

    placeCodexLogs();
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "4 个记录文件");
    EXPECT_EQ(model->strings().diagnostic(*model->status), "4 log files");
}

TEST_F(MeterModelRefreshTest, StoreWarningsComeBeforeTheReadingPassWarnings)
{
    harness.folder.write("support/Imports/broken.json", "not json");
    model->refresh();
    pass();
    // Only the first warning is shown: the missing Codex logs hide the broken import until logs
    // are placed, and then the import's warning takes the place of the file count.
    EXPECT_EQ(*model->status, "没有找到 Codex 本地会话记录");

    placeCodexLogs();
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "broken.json 读取失败");
}

TEST_F(MeterModelRefreshTest, AFailedSettingsWriteLeadsTheStatusUntilAWriteSucceeds)
{
    harness.defaults.failure = "No space left on device";
    model->toggleFollow();
    EXPECT_FALSE(*model->followsWindow) << "the choice holds for this run";
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "设置无法保存，本次运行中仍然有效");
    EXPECT_EQ(model->strings().diagnostic(*model->status), "Settings could not be saved; they hold until orvane quits");

    // No setting is touched after the fault is lifted, so the refresh alone has to clear the
    // warning.
    harness.defaults.failure.reset();
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "没有找到 Codex 本地会话记录");
}

TEST_F(MeterModelRefreshTest, FailedImportLeavesTheFilesToBeReadAgain)
{
    placeCodexLogs();
    model->refresh();
    pass();
    const std::size_t codexSessions = model->knownSessions.size();
    // The first pass has created the table, so the trigger can be added now; it makes the insert
    // of an agent session fail while the Codex sessions read before stay known.
    testing::TestDatabase(harness.database)
        .execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON agent_sessions BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    const auto transcripts = std::filesystem::path(ORVANE_FIXTURES) / "claude" / "projects";
    std::filesystem::create_directories(harness.home / ".claude" / "projects" / "alpha");
    std::filesystem::copy_file(transcripts / "-home-user-projects-alpha" / "aaaaaaaa-0000-4000-8000-000000000001.jsonl",
                               harness.home / ".claude" / "projects" / "alpha"
                                   / "aaaaaaaa-0000-4000-8000-000000000001.jsonl");

    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "读取失败：disk on fire");
    EXPECT_EQ(model->knownSessions.size(), codexSessions);

    testing::TestDatabase(harness.database).execute("DROP TRIGGER refuse");
    // The transcript on disk has not changed since the failed pass, so it is picked up now only if
    // that failure did not mark it as read. The status still says 4, as it counts the Codex logs
    // and not this transcript.
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "4 个记录文件");
    ASSERT_EQ(model->knownSessions.size(), codexSessions + 1);
    EXPECT_EQ(model->knownSessions.back().id, "aaaaaaaa-0000-4000-8000-000000000001");
}

TEST_F(MeterModelRefreshTest, WorkQueuedForAModelThatIsGoneDoesNothing)
{
    placeCodexLogs();
    model->refresh();
    model->followViewedThread(true);
    model->refreshHostAppearance();
    // Both owning references go before any queue runs; the queued items live on in the harness's
    // queues and must find the model gone. A cache file would show that the pass ran all the same.
    model.reset();
    harness.model.reset();
    harness.settle();
    EXPECT_FALSE(std::filesystem::exists(harness.database));
    EXPECT_TRUE(harness.mainQueue.pending.empty());
}

TEST_F(MeterModelRefreshTest, PassAsksForAFollowAfterOpeningAndAfterTheCodexLogs)
{
    placeCodexLogs();
    model->refresh();
    // runOne() instead of pass(), which would drain the main queue before its items could be
    // counted.
    ASSERT_TRUE(harness.usage().runOne());
    EXPECT_EQ(harness.mainQueue.pending.size(), 3U) << "opened, Codex logs read, pass done";
    // Empties the main queue, so that the 2 counted below come from the second pass alone.
    harness.settle();
    EXPECT_EQ(model->snapshot->todayTokens, 2 * (1620 + 24600));

    model->refresh();
    ASSERT_TRUE(harness.usage().runOne());
    EXPECT_EQ(harness.mainQueue.pending.size(), 2U) << "the store stays open";
}

TEST_F(MeterModelRefreshTest, CacheThatCannotBeOpenedIsReportedAndTriedAgain)
{
    std::filesystem::create_directories(harness.database); // a folder where the file should be
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "读取失败：无法打开本地用量缓存");
    EXPECT_EQ(model->strings().diagnostic(*model->status), "Read failed. Could not open the local usage cache");
    EXPECT_EQ(harness.changes, 1);
    EXPECT_FALSE(*model->loading);
    EXPECT_EQ(model->emptyRecordsLabel(), "Could not open the local usage cache") << "not \"Loading\" for ever";

    // remove() takes a folder only when it is empty, so the failed pass must have left nothing
    // inside.
    std::filesystem::remove(harness.database);
    placeCodexLogs();
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "4 个记录文件");
}

TEST_F(MeterModelRefreshTest, ACacheDeletedUnderTheModelIsStartedOver)
{
    placeCodexLogs();
    model->refresh();
    pass();
    const auto tokens = model->snapshot->todayTokens;
    const auto rows = usageRows();
    ASSERT_GT(rows, 0);
    std::filesystem::remove(harness.database);

    // Recovery takes three passes: the first finds the cache gone and reports it without making a
    // new file, the second builds the file and repeats the report, the third is back to the file
    // count.
    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "本地用量缓存已被替换或损坏，已重新建立");
    EXPECT_FALSE(std::filesystem::exists(harness.database)) << "opened by the next pass, once the reader let go";
    EXPECT_EQ(model->snapshot->todayTokens, tokens) << "the last figures stay";

    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "本地用量缓存已被替换或损坏，已重新建立");
    EXPECT_EQ(usageRows(), rows) << "read again from the logs into the new cache";
    EXPECT_EQ(model->snapshot->todayTokens, tokens);

    model->refresh();
    pass();
    EXPECT_EQ(*model->status, "4 个记录文件");
}

TEST_F(MeterModelRefreshTest, BoundWindowIsAttachedAgainWithTheNewSessions)
{
    // The session reaches the cache only with this pass, so the first attachment could not match it.
    AgentBatch batch;
    batch.sessions = {AgentSession {AgentSource::claude, "s-alpha", "/work/alpha", "Fix parser", harness.now}};
    UsageStore(harness.root, harness.database).importAgents(batch);
    const AgentHostIdentity window {7, 4100, "org.gnome.Terminal", "Terminal", "Fix parser — claude"};
    model->attach(window);
    harness.settle();
    EXPECT_FALSE(model->selectedSession.has_value());

    // No second attach() follows: the pass itself tries the bound window again, and the title "Fix
    // parser" inside "Fix parser — claude" picks s-alpha.
    model->refresh();
    pass();
    EXPECT_EQ(model->knownSessions.size(), 1U);
    EXPECT_EQ(model->selectedSession, "s-alpha");
    EXPECT_EQ(model->snapshot->threadID, "external/claude/s-alpha");
}

} // namespace
} // namespace orvane
