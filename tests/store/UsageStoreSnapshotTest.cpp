/*
 * Checks the figures that the store's snapshot call derives from a SQLite cache of token usage:
 * day, project and thread totals, model ranking, peak speed and running state. The tests write
 * rows straight into the tables of a fresh temporary database, ask for a snapshot at a fixed
 * moment in a fixed time zone, and compare fields with sums worked out by hand. Token totals are
 * input plus output, with cached tokens reported separately. Several tests open a second,
 * read-only store on the same file, because that kind counts files from the table, runs inside a
 * read transaction and has to notice commits made through the other connection.
 */
#include "store/UsageStore.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"
#include "text/StoreError.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// 2025-06-10 in Shanghai (UTC+8 all year), a day that is not today.
constexpr double dayStart = 1749484800;
// 13:00 local time. It is the "now" of nearly every snapshot and the default time of rows, so a
// row without an explicit time belongs to the day under test.
constexpr double afternoon = dayStart + 13 * 3600;
// Noon of the day before, far enough from midnight that the row is outside today's totals but
// inside the previous day's peak.
constexpr double yesterday = dayStart - 12 * 3600;

// One usage event with defaults that count as a Codex row of today in "/work/app". Tests name only
// the fields that matter, in declaration order, as designated initializers require.
struct Usage
{
    std::string key;
    // The prefix of this id decides the source: "external/claude/…" is Claude, while an id without
    // "external/" is Codex.
    std::string session;
    std::string project = "/work/app";
    double ts = afternoon;
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cached = 0;
    std::string model = "gpt-5";
    // Left empty when no speed was measured, which differs from a measured 0.
    std::optional<double> speed;
    std::int64_t reset = 0;
};

// One cached session row. The defaults describe an idle session in "/work/app" that was last
// updated at the snapshot's moment.
struct Session
{
    std::string id;
    std::string project = "/work/app";
    std::string model = "gpt-5";
    std::int64_t running = 0;
    double updated = afternoon;
    // Compared with the host's start times to decide whether the cached running flag can still be
    // believed.
    std::optional<double> turnStart;
    std::optional<double> lastSpeed;
    std::optional<double> lastSpeedAt;
    // Kept apart from the last speed so that an older figure stays available while the last one
    // does not fit the running turn.
    std::optional<double> historySpeed;
    std::optional<double> historySpeedAt;
};

// Gives each test its own folder, database file and writable store, so rows never leak between
// tests. The members depend on their order: the path is built from the folder, the store opens
// that path, and destruction runs in reverse, so the store goes before its folder.
class UsageStoreSnapshotTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    const std::filesystem::path database = folder / "usage.sqlite";
    UsageStore store {folder.path(), database};
    const DayCalendar shanghai {"Asia/Shanghai"};

    // The insert names no columns, so the values must follow the table's order, not the struct's:
    // cached comes before output, and the eighth column is a constant 0. Swapping two of the
    // integers would still insert and only show up as wrong sums.
    void add(const Usage& row)
    {
        store.execute("INSERT INTO usage VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                      {row.key, row.ts, row.project, row.model, row.input, row.cached, row.output, std::int64_t(0),
                       row.speed, row.reset, row.session});
    }

    // Also positional, but here the struct's fields have the same order as the values.
    void add(const Session& row)
    {
        store.execute("INSERT INTO sessions VALUES (?,?,?,?,?,?,?,?,?,?)",
                      {row.id, row.project, row.model, row.running, row.updated, row.turnStart, row.lastSpeed,
                       row.lastSpeedAt, row.historySpeed, row.historySpeedAt});
    }

    // Makes a usage event count for a further session. The event key is that of a row added
    // separately; the row itself keeps its own session.
    void link(const std::string& session, const std::string& eventKey)
    {
        store.execute("INSERT INTO thread_usage VALUES (?,?)", {session, eventKey});
    }

    // Only the key, the source and the runtime flag vary, since those are what the runtime test
    // needs.
    void addAgentSession(const std::string& key, AgentSource source, std::int64_t runtimeKnown)
    {
        store.execute("INSERT INTO agent_sessions VALUES (?,?,?,?,?,?)",
                      {key, AgentSources::rawValue(source), "title", "/work/app", afternoon, runtimeKnown});
    }

    // Fixes the moment and the calendar. The viewed context comes first here but second in the
    // store's own call, where the project leads.
    UsageSnapshot snapshot(const std::optional<ViewedContext>& viewed, AgentSource source = AgentSource::codex,
                           const std::optional<std::string>& project = std::nullopt,
                           std::optional<double> peakDate = std::nullopt)
    {
        return store.snapshot(project, viewed, source, afternoon, shanghai, peakDate);
    }
};

TEST_F(UsageStoreSnapshotTest, EmptyCacheGivesTheDefaults)
{
    // Four is deliberately different from the two rows inserted next, so the result shows which of
    // the two counts was used.
    store.fileCount = 4;
    store.execute("INSERT INTO files VALUES ('/a.jsonl','{}'),('/b.jsonl','{}')");
    UsageStore readOnly(folder.path(), database, true);

    // With nothing cached, every source gives the same default snapshot except for the runtime
    // flag, which is true for Codex alone. Comparing whole snapshots also catches a field that is
    // filled unexpectedly.
    for (const auto source : AgentSources::allCases) {
        SCOPED_TRACE(std::string(AgentSources::rawValue(source)));
        UsageSnapshot expected;
        expected.dayStart = dayStart;
        expected.runtimeKnown = source == AgentSource::codex;

        expected.files = 4;
        EXPECT_EQ(snapshot(std::nullopt, source), expected);
        // A read-only store never synchronizes, so it counts the stored cursors instead.
        expected.files = 2;
        EXPECT_EQ(readOnly.snapshot(std::nullopt, std::nullopt, source, afternoon, shanghai), expected);
    }
}

TEST_F(UsageStoreSnapshotTest, SourcesAreToldApartByTheSessionKeyPrefix)
{
    // The inputs double from row to row, so each mix of rows has its own sum and a row assigned to
    // the wrong source is visible in the total.
    add(Usage {.key = "c", .session = "019a-codex", .input = 100, .output = 10});
    add(Usage {.key = "cl", .session = "external/claude/abc", .input = 200, .output = 20});
    add(Usage {
        .key = "cw", .session = "external/cowork/x", .project = "/work/site", .input = 400, .output = 40, .reset = 1});
    add(Usage {.key = "oc", .session = "external/opencode/o", .input = 800, .output = 80});
    // An imported Codex event carries the external prefix too and is no Codex log row.
    add(Usage {.key = "xc", .session = "external/codex/z", .input = 1600, .output = 160});

    struct Case
    {
        AgentSource source;
        std::int64_t todayTokens;
        std::vector<std::string> projects;
    };
    const Case cases[] = {
        {AgentSource::codex, 110, {"/work/app"}},
        {AgentSource::claude, 220, {"/work/app"}},
        {AgentSource::cowork, 440, {"/work/site"}},
        {AgentSource::opencode, 880, {"/work/app"}},
        {AgentSource::grok, 0, {}},
    };
    // Each source is asked twice. With "/work/app" given, the day total still covers all projects
    // of the source, so Cowork reports 440 today but 0 for the project, as its row lies in
    // "/work/site". Without a project, the list must contain just the projects of that source.
    for (const auto& expected : cases) {
        SCOPED_TRACE(std::string(AgentSources::rawValue(expected.source)));
        const auto result = snapshot(std::nullopt, expected.source, "/work/app");
        EXPECT_EQ(result.todayTokens, expected.todayTokens);
        EXPECT_EQ(result.projectTokens, expected.source == AgentSource::cowork ? 0 : expected.todayTokens);
        // Grok has no rows and must yield an empty list, not the projects of other sources.
        EXPECT_EQ(snapshot(std::nullopt, expected.source).projects, expected.projects);
        // The counts cover the whole cache.
        EXPECT_EQ(result.events, 5);
        // The single reset is on the Cowork row, yet every source reports it.
        EXPECT_EQ(result.resets, 1);
    }
}

TEST_F(UsageStoreSnapshotTest, ProjectFollowsTheLatestUseAndTheLatestSessionOfTheSource)
{
    // For Codex, "/b" was used 100 seconds ago and "/a" 300 seconds ago, so "/b" leads. The newer
    // Claude row in "/a" must not lift "/a" to the top.
    add(Usage {.key = "1", .session = "s1", .project = "/a", .ts = afternoon - 300, .input = 10, .output = 1});
    add(Usage {.key = "2", .session = "s2", .project = "/b", .ts = afternoon - 100, .input = 20, .output = 2});
    add(Usage {.key = "3", .session = "s1", .project = "/a", .ts = yesterday, .input = 30, .output = 3});
    add(Usage {.key = "4", .session = "external/claude/n", .project = "/a", .ts = afternoon, .input = 5, .output = 5});
    add(Session {.id = "s2", .project = "/b", .model = "gpt-5-codex", .updated = afternoon - 100});
    add(Session {.id = "s3", .project = "/b", .model = "o3", .updated = afternoon - 500});
    // The newest session in "/b", but of another source, so its model must not become the latest
    // one.
    add(Session {.id = "external/claude/n", .project = "/b", .model = "claude", .updated = afternoon});

    const auto result = snapshot(std::nullopt);

    EXPECT_EQ(result.projects, (std::vector<std::string> {"/b", "/a"}));
    EXPECT_EQ(result.project, "/b");
    // With no project given and nothing viewed, the most recently used project is taken: 20 + 2 in
    // "/b".
    EXPECT_EQ(result.projectTokens, 22);
    EXPECT_EQ(result.latestModel, "gpt-5-codex");
    EXPECT_EQ(result.latestTime, afternoon - 100);
    // Project totals are not limited to the day: 11 from today plus 33 from yesterday. The 10
    // Claude tokens in "/a" stay out.
    EXPECT_EQ(snapshot(std::nullopt, AgentSource::codex, "/a").projectTokens, 44);
}

// A fork that ends at its parent's last line leaves two sessions of one project at the same time:
// the one stored first is the latest, whatever index the query walks.
TEST_F(UsageStoreSnapshotTest, LatestSessionOfATieIsTheOneStoredFirst)
{
    // Parent and fork share the default update time. The fork's speed is one second newer than the
    // parent's yet must not be chosen, because the speed comes from the same session as the model.
    add(Session {.id = "s-parent", .model = "gpt-5", .lastSpeed = 40, .lastSpeedAt = afternoon - 5});
    add(Session {.id = "s-fork", .model = "o3", .lastSpeed = 90, .lastSpeedAt = afternoon - 1});
    add(Session {.id = "s-older", .model = "o4", .updated = afternoon - 60});

    // Both kinds of store must settle the tie alike, so the same expectations run against a
    // writable and a read-only one.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        UsageStore reader(folder.path(), database, readOnly);
        const auto result = reader.snapshot("/work/app", std::nullopt, AgentSource::codex, afternoon, shanghai);
        EXPECT_EQ(result.latestModel, "gpt-5");
        EXPECT_EQ(result.historySpeed, 40);
        EXPECT_EQ(result.historySpeedTime, afternoon - 5);
    }
}

TEST_F(UsageStoreSnapshotTest, AntigravityProjectsAreLabelledAndNeverEmpty)
{
    const std::string alpha = "antigravity-project:alpha";
    // Beta has a label but no usage: it appears among the labels and not among the projects.
    store.execute("INSERT INTO agent_projects VALUES (?,?),('antigravity-project:beta','Beta')", {alpha, "Alpha"});
    add(Usage {.key = "1", .session = "external/antigravity/c1", .project = alpha, .input = 10, .output = 1});
    // This row is the latest, so sorting by time alone would put an empty project first.
    add(Usage {.key = "2", .session = "external/antigravity/c2", .project = "", .ts = afternoon + 60, .input = 20});
    add(Session {.id = "external/antigravity/c1", .project = alpha, .model = "gemini-3-pro"});

    const ViewedContext projectContext {.cwd = alpha, .projectName = "alpha"};
    const auto result = snapshot(projectContext, AgentSource::antigravity);

    EXPECT_EQ(result.projects, std::vector<std::string> {alpha});
    EXPECT_EQ(result.projectLabels,
              (std::map<std::string, std::string> {{alpha, "Alpha"}, {"antigravity-project:beta", "Beta"}}));
    EXPECT_EQ(result.project, alpha);
    // The stored label replaces the name "alpha" that the viewed context brought along.
    EXPECT_EQ(result.projectName, "Alpha");
    EXPECT_EQ(result.projectTokens, 11);
    EXPECT_EQ(result.latestModel, "gemini-3-pro");
    // The row without a project is missing from the list but still counted as an event.
    EXPECT_EQ(result.events, 2);
}

TEST_F(UsageStoreSnapshotTest, AntigravityWithNeitherThreadNorProjectLooksNothingUp)
{
    // A row with a reset exists, so the zeros below show that the counts were skipped, not that
    // the cache was empty.
    add(Usage {.key = "1", .session = "019a", .input = 10, .reset = 1});
    // The empty project equals what a lookup without a project would search for. Matching it would
    // return this session's model in place of the dash.
    add(Session {.id = "external/antigravity/c1", .project = ""});

    const auto result = snapshot(std::nullopt, AgentSource::antigravity);

    EXPECT_EQ(result.events, 0);
    EXPECT_EQ(result.resets, 0);
    EXPECT_EQ(result.latestModel, "—");
    EXPECT_FALSE(result.latestTime);
}

TEST_F(UsageStoreSnapshotTest, GivenProjectWinsOverTheViewedThreadExceptForTheThreadTotal)
{
    add(Usage {.key = "t", .session = "thread", .project = "/x", .input = 100, .output = 50, .speed = 90.0});
    add(Usage {.key = "y", .session = "other", .project = "/y", .input = 7, .output = 3, .speed = 30.0});
    add(Session {.id = "thread", .project = "/x", .model = "thread-model", .updated = afternoon});
    add(Session {.id = "other", .project = "/y", .model = "project-model", .updated = afternoon - 60});
    const ViewedContext viewed {.threadID = "thread", .title = "Fix it", .cwd = "/x", .projectName = "x"};

    // The explicit project decides the project total, the latest session and the peak, and clears
    // the thread's id, title and project name. Only the thread total still follows the viewed
    // thread: 100 + 50. The "/x" session is newer and its speed higher, so a wrong scope would
    // show "thread-model" or 90.
    const auto result = snapshot(viewed, AgentSource::codex, "/y");

    EXPECT_EQ(result.project, "/y");
    EXPECT_EQ(result.threadID, "");
    EXPECT_EQ(result.threadTitle, "");
    EXPECT_EQ(result.projectName, "");
    EXPECT_EQ(result.threadTokens, 150);
    EXPECT_EQ(result.projectTokens, 10);
    EXPECT_EQ(result.latestModel, "project-model");
    EXPECT_EQ(result.todayPeak, 30.0);

    // Without a given project, the viewed context's directory becomes the project and its thread
    // fields are passed through.
    const auto followed = snapshot(viewed);
    EXPECT_EQ(followed.project, "/x");
    EXPECT_EQ(followed.threadID, "thread");
    EXPECT_EQ(followed.threadTitle, "Fix it");
    EXPECT_EQ(followed.projectName, "x");
    EXPECT_EQ(followed.latestModel, "thread-model");
}

TEST_F(UsageStoreSnapshotTest, ThreadTotalsAndPeakCountLinkedRows)
{
    // The fork's log repeats a row of its parent; the link makes it count for the fork as well.
    add(Usage {.key = "own", .session = "fork", .input = 100, .output = 10, .speed = 40.0});
    add(Usage {.key = "parent", .session = "parent", .input = 1000, .output = 100, .speed = 75.0});
    add(Usage {.key = "unrelated", .session = "else", .input = 5000, .output = 500, .speed = 500.0});
    // The fork's own row matches by session and by link but must count once: 110 + 1100 = 1210.
    // Counting it twice would give 1320.
    link("fork", "own");
    link("fork", "parent");

    const auto result = snapshot(ViewedContext {.threadID = "fork", .cwd = "/work/app"});

    EXPECT_EQ(result.threadTokens, 1210);
    // The parent's 75 wins over the fork's 40 through the link, while the 500 of the unlinked
    // session is ignored.
    EXPECT_EQ(result.todayPeak, 75.0);

    // A thread without rows: 0 for most sources, unknown for Antigravity.
    EXPECT_EQ(snapshot(ViewedContext {.threadID = "external/claude/none"}, AgentSource::claude).threadTokens, 0);
    EXPECT_FALSE(
        snapshot(ViewedContext {.threadID = "external/antigravity/none"}, AgentSource::antigravity).threadTokens);
}

TEST_F(UsageStoreSnapshotTest, ProjectThreadsReplaceTheProjectPathInEverySource)
{
    // Both passes write to the same store, so the second also shows that the first source's rows
    // stay out of its sums.
    for (const auto source : {AgentSource::codex, AgentSource::claude}) {
        SCOPED_TRACE(std::string(AgentSources::rawValue(source)));
        const auto key = [&](const std::string& id) { return AgentSources::sessionID(source, "t-" + id); };
        // Keeps the event keys of the two passes distinct.
        const std::string prefix(AgentSources::rawValue(source));
        add(Usage {.key = prefix + "a", .session = key("a"), .input = 1, .speed = 10.0});
        // Listed as a thread of the project although its path differs; row "c" is the reverse,
        // with the right path but not listed. The inputs 1, 20 and 300 let each sum reveal its
        // rows.
        add(Usage {.key = prefix + "b", .session = key("b"), .project = "/moved", .input = 20, .speed = 20.0});
        add(Usage {.key = prefix + "c", .session = key("c"), .input = 300, .speed = 30.0});

        const ViewedContext viewed {.cwd = "/work/app", .projectThreads = std::vector {key("a"), key("b")}};
        const auto result = snapshot(viewed, source);
        // Threads "a" and "b" give 1 + 20. Selecting by path would give 1 + 300 instead, with a
        // peak of 30.
        EXPECT_EQ(result.projectTokens, 21);
        EXPECT_EQ(result.todayPeak, 20.0);

        // An empty list, or a project chosen in the menu, falls back to the project path.
        auto emptyList = viewed;
        emptyList.projectThreads = std::vector<std::string> {};
        EXPECT_EQ(snapshot(emptyList, source).projectTokens, 301);
        EXPECT_EQ(snapshot(viewed, source, "/work/app").projectTokens, 301);
    }
}

TEST_F(UsageStoreSnapshotTest, DayTotalsUseTheCalendarsDayAcrossAClockChange)
{
    // 2025-03-30 in Berlin lasts 23 hours.
    constexpr double berlinStart = 1743289200;
    // 82800 seconds after the start. Assuming a day of 86400 seconds would pull in the "after" row
    // and its 3000 tokens.
    constexpr double berlinEnd = 1743372000;
    // The four rows sit on both sides of each boundary: the first second of the day counts, and
    // the first second of the next day does not.
    add(Usage {.key = "before", .session = "s", .ts = berlinStart - 1, .input = 1000});
    add(Usage {.key = "first", .session = "s", .ts = berlinStart, .input = 100, .output = 10, .cached = 60});
    add(Usage {.key = "last",
               .session = "s",
               .project = "/other",
               .ts = berlinEnd - 1,
               .input = 200,
               .output = 20,
               .cached = 50});
    add(Usage {.key = "after", .session = "s", .ts = berlinEnd, .input = 3000});

    const auto result = store.snapshot(std::nullopt, std::nullopt, AgentSource::codex, berlinStart + 12 * 3600,
                                       DayCalendar("Europe/Berlin"));

    EXPECT_EQ(result.dayStart, berlinStart);
    // 110 + 220, across both projects. The 110 cached tokens are not added on top, otherwise this
    // would be 440.
    EXPECT_EQ(result.todayTokens, 330);
    EXPECT_EQ(result.todayInput, 300);
    EXPECT_EQ(result.todayOutput, 30);
    EXPECT_EQ(result.todayCached, 110);
}

TEST_F(UsageStoreSnapshotTest, ModelsOfTheDayLargestFirst)
{
    // The two "small" rows are summed before sorting: 50 + 90 = 140 puts the model ahead of
    // "middle" with 100, though each row alone is smaller.
    add(Usage {.key = "1", .session = "s", .input = 50, .model = "small"});
    add(Usage {.key = "2", .session = "s", .input = 300, .output = 10, .model = "large"});
    add(Usage {.key = "3", .session = "s", .input = 100, .model = "middle"});
    add(Usage {.key = "4", .session = "s", .input = 90, .model = "small"});
    // This row and the Claude row after it would each top the list if the day or the source were
    // not filtered.
    add(Usage {.key = "5", .session = "s", .ts = yesterday, .input = 9000, .model = "old"});
    add(Usage {.key = "6", .session = "external/claude/c", .input = 9000, .model = "claude"});

    EXPECT_EQ(snapshot(std::nullopt).models,
              (std::vector<ModelTotal> {{"large", 310}, {"small", 140}, {"middle", 100}}));
}

TEST_F(UsageStoreSnapshotTest, PeakOfAPastDayLeavesTheDayTotalsOnToday)
{
    // The higher speeds lie on another day, in another project or in another source, so 50 is
    // right only when all three limits apply.
    add(Usage {.key = "today", .session = "s", .input = 10, .speed = 50.0});
    add(Usage {.key = "zero", .session = "s", .input = 10, .speed = 0.0});
    add(Usage {.key = "past", .session = "s", .ts = yesterday, .input = 1000, .speed = 80.0});
    add(Usage {.key = "elsewhere", .session = "s2", .project = "/other", .input = 10, .speed = 200.0});
    add(Usage {.key = "claude", .session = "external/claude/c", .input = 10, .speed = 300.0});

    const auto today = snapshot(std::nullopt, AgentSource::codex, "/work/app");
    EXPECT_EQ(today.todayPeak, 50.0);

    // The peak date moves only the peak. Tokens remain today's 10 + 10 + 10 over all Codex
    // projects, without yesterday's 1000.
    const auto past = snapshot(std::nullopt, AgentSource::codex, "/work/app", yesterday);
    EXPECT_EQ(past.todayPeak, 80.0);
    EXPECT_EQ(past.todayTokens, 30);
    EXPECT_EQ(past.dayStart, dayStart);

    // Without any speed, or with neither thread nor project, there is no peak.
    EXPECT_FALSE(snapshot(std::nullopt, AgentSource::codex, "/work/app", yesterday - 86400).todayPeak);
    EXPECT_FALSE(snapshot(std::nullopt, AgentSource::codex, "").todayPeak);
}

// Covers how the cached session and the host's report are combined. A speed is live only if the
// session runs and the speed was not measured before the turn began; otherwise a stored speed is
// given as history. No case expects both at once.
TEST_F(UsageStoreSnapshotTest, RunningStateAndSpeedsFromTheSessionRowAndTheHost)
{
    struct Case
    {
        const char* name;
        // Empty means that no session is cached for the thread.
        std::optional<Session> row;
        ViewedContext viewed;
        bool isRunning;
        std::optional<double> speed;
        std::optional<double> speedTime;
        std::optional<double> historySpeed;
        std::optional<double> historySpeedTime;
    };
    // The times are small numbers because only their order matters. For example, a turn begun at
    // 900 cannot belong to a host process launched at 1000, whereas a cached turn at 1100 outranks
    // the host's "not running" for its turn at 1000. The half second between 1000.5 and 1000 still
    // counts as one turn, so there the host's word stands.
    const Case cases[] = {
        {"a cached run that began before the host process is over",
         Session {.running = 1, .turnStart = 900, .lastSpeed = 30.0, .lastSpeedAt = 950},
         {.processLaunchedAt = 1000},
         false,
         {},
         {},
         30.0,
         950},
        {"a host run shows no speed measured before it began, but the cached last speed",
         Session {.running = 1,
                  .turnStart = 1000,
                  .lastSpeed = 30.0,
                  .lastSpeedAt = 1010,
                  .historySpeed = 25.0,
                  .historySpeedAt = 990},
         {.running = true, .runningStartedAt = 1020},
         true,
         {},
         {},
         25.0,
         990},
        {"an idle session shows its last speed",
         Session {.turnStart = 1000, .lastSpeed = 42.0, .lastSpeedAt = 1010},
         {},
         false,
         {},
         {},
         42.0,
         1010},
        {"the cache saw a turn later than the host's",
         Session {.running = 1, .turnStart = 1100, .lastSpeed = 60.0, .lastSpeedAt = 1150},
         {.running = false, .runningStartedAt = 1000},
         true,
         60.0,
         1150,
         {},
         {}},
        {"the host's word holds for the same turn",
         Session {.running = 1, .turnStart = 1000.5, .lastSpeed = 60.0, .lastSpeedAt = 1150},
         {.running = false, .runningStartedAt = 1000},
         false,
         {},
         {},
         60.0,
         1150},
        {"a cached run shows its live speed",
         Session {.running = 1, .turnStart = 1000, .lastSpeed = 70.0, .lastSpeedAt = 1005},
         {},
         true,
         70.0,
         1005,
         {},
         {}},
        {"a speed from before the running turn is not live",
         Session {.running = 1,
                  .turnStart = 1000,
                  .lastSpeed = 70.0,
                  .lastSpeedAt = 990,
                  .historySpeed = 65.0,
                  .historySpeedAt = 990},
         {},
         true,
         {},
         {},
         65.0,
         990},
        {"a running row without a turn start predates the host",
         Session {.running = 1},
         {.processLaunchedAt = 1000},
         false,
         {},
         {},
         {},
         {}},
        {"the host says running and nothing is cached", std::nullopt, {.running = true}, true, {}, {}, {}, {}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        // Every case stores its row under the same id, so the previous one has to go first.
        store.execute("DELETE FROM sessions");
        if (expected.row) {
            auto row = *expected.row;
            row.id = "thread";
            add(row);
        }
        // The case is const, so the thread id is set on a copy.
        auto viewed = expected.viewed;
        viewed.threadID = "thread";

        const auto result = snapshot(viewed);

        EXPECT_EQ(result.isRunning, expected.isRunning);
        EXPECT_EQ(result.speed, expected.speed);
        EXPECT_EQ(result.speedTime, expected.speedTime);
        EXPECT_EQ(result.historySpeed, expected.historySpeed);
        EXPECT_EQ(result.historySpeedTime, expected.historySpeedTime);
        EXPECT_EQ(result.latestModel, expected.row ? "gpt-5" : "—");
        // The explicit optional is needed because a plain double and nullopt have no common type
        // for the conditional operator.
        EXPECT_EQ(result.latestTime, expected.row ? std::optional(afternoon) : std::nullopt);
    }
}

TEST_F(UsageStoreSnapshotTest, RuntimeKnownComesFromTheAgentSession)
{
    addAgentSession("external/claude/known", AgentSource::claude, 1);
    addAgentSession("external/claude/unknown", AgentSource::claude, 0);

    // For Claude the flag needs a session row that says so; a missing row counts as unknown, just
    // like a stored 0. Codex reports true without any such row.
    EXPECT_TRUE(snapshot(ViewedContext {.threadID = "external/claude/known"}, AgentSource::claude).runtimeKnown);
    EXPECT_FALSE(snapshot(ViewedContext {.threadID = "external/claude/unknown"}, AgentSource::claude).runtimeKnown);
    EXPECT_FALSE(snapshot(ViewedContext {.threadID = "external/claude/missing"}, AgentSource::claude).runtimeKnown);
    EXPECT_TRUE(snapshot(ViewedContext {.threadID = "019a"}).runtimeKnown);
}

TEST_F(UsageStoreSnapshotTest, ReadOnlyStoreEndsItsReadTransactionEveryTime)
{
    // Opened before the rows exist, so both reads depend on seeing commits made later through the
    // other connection.
    UsageStore readOnly(folder.path(), database, true);
    add(Usage {.key = "1", .session = "s", .input = 10});
    EXPECT_EQ(readOnly.snapshot(std::nullopt, std::nullopt, AgentSource::codex, afternoon, shanghai).todayTokens, 10);

    // A read transaction left open would keep showing the first state, and the next
    // "BEGIN DEFERRED" would fail.
    add(Usage {.key = "2", .session = "s", .input = 5});
    EXPECT_EQ(readOnly.snapshot(std::nullopt, std::nullopt, AgentSource::codex, afternoon, shanghai).todayTokens, 15);
}

TEST_F(UsageStoreSnapshotTest, ReadOnlyStoreSeesEveryWriteInItsProjectsAndCounts)
{
    UsageStore readOnly(folder.path(), database, true);
    const auto read = [&](AgentSource source) {
        return readOnly.snapshot(std::nullopt, std::nullopt, source, afternoon, shanghai);
    };
    add(Usage {.key = "1", .session = "s", .project = "/a", .input = 10});
    add(Usage {.key = "2", .session = "external/claude/c", .project = "/c", .input = 1});
    // Reading both sources before the next write gives each of them figures that can go stale.
    EXPECT_EQ(read(AgentSource::codex).projects, std::vector<std::string> {"/a"});
    EXPECT_EQ(read(AgentSource::claude).projects, std::vector<std::string> {"/c"});
    // The count includes the Claude row, as it covers all sources.
    EXPECT_EQ(read(AgentSource::codex).events, 2);

    // Another connection's commit makes the kept figures stale, for every source.
    add(Usage {.key = "3", .session = "s", .project = "/b", .ts = afternoon + 60, .input = 5, .reset = 1});
    add(Usage {.key = "4", .session = "external/claude/c", .project = "/d", .ts = afternoon + 60, .input = 1});
    const auto codex = read(AgentSource::codex);
    EXPECT_EQ(codex.projects, (std::vector<std::string> {"/b", "/a"}));
    EXPECT_EQ(codex.events, 4);
    EXPECT_EQ(codex.resets, 1);
    // Codex has already been read since the write. Its refresh must not make the older Claude list
    // pass as current.
    EXPECT_EQ(read(AgentSource::claude).projects, (std::vector<std::string> {"/d", "/c"}));
}

TEST_F(UsageStoreSnapshotTest, FailingQueryThrowsAndRollsBack)
{
    // A database without our tables: the first query fails.
    const auto bare = folder / "bare.sqlite";
    // The helper is a temporary and is destroyed at the end of this statement, before the store
    // opens the file.
    testing::TestDatabase(bare).execute("CREATE TABLE other(x)");
    UsageStore readOnly(folder.path(), bare, true);

    // The second attempt checks the rollback: SQLite refuses to begin a transaction inside an open
    // one, so a leftover transaction would replace the expected message with a different error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            readOnly.snapshot(std::nullopt, std::nullopt, AgentSource::codex, afternoon, shanghai);
            // Without this, a snapshot that returned normally would let the test pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const StoreError& error) {
            EXPECT_STREQ(error.what(), "no such table: files");
        }
    }
}

} // namespace
} // namespace orvane
