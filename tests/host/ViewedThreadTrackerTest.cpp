/*
 * Checks how the tracker learns which thread the Codex app is showing and what it reports about
 * it. Route lines in the logs of one process set or clear threadID; update then describes that
 * thread from two SQLite databases and a JSON state file and keeps the answer for a second. Tests
 * write these files into a temporary folder, move the clock by hand and call update. The watch
 * tests also call update first, because that sets up the watches, and then let file events start
 * the reading.
 */
#include "host/ViewedThreadTracker.h"

#include "fakes/FakeFileWatch.h"
#include "fakes/ManualSerialQueue.h"
#include "platform/linux/InotifyFileWatch.h"
#include "platform/linux/ThreadSerialQueue.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>

namespace orvane {
namespace {

using testing::FakeFileWatch;
using testing::ManualSerialQueue;
using testing::TemporaryFolder;

// The three ids differ in their last character alone, so a comparison that stops short would mix
// them up.
const std::string threadA = "019b2c3d-4e5f-7a8b-9c0d-1e2f3a4b5c6d";
const std::string threadB = "019b2c3d-4e5f-7a8b-9c0d-1e2f3a4b5c6e";
const std::string threadC = "019b2c3d-4e5f-7a8b-9c0d-1e2f3a4b5c6f";
// Stands only in the file name of thread A's rollout path, so turns stored under it reach thread A
// through that path.
const std::string rolloutOfA = "019b2c3d-0000-7000-8000-00000000000a";

// One activity line as the app writes it when the sidebar's route changes.
std::string sidebar(const std::string& stamp, const std::string& route)
{
    // The line counts only with IAB_LIFECYCLE, the owner sync phrase and ownerRoutePath= all
    // present; another test drops them one at a time.
    return stamp + " info [electron-main] IAB_LIFECYCLE received browser sidebar owner sync ownerRoutePath=" + route
        + " ownerWebContentsId=7\n";
}

std::string local(const std::string& thread)
{
    return "/local/" + thread;
}

// Adds to the same file, so the tracker's offset into it stays valid. The stream closes on return,
// which puts the text on disk before the next update reads it.
void append(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::app);
    stream << text;
}

void runSql(const std::filesystem::path& database, const std::string& sql)
{
    testing::TestDatabase(database).execute(sql);
}

// A Codex home and the app's log folder, with a tracker on a clock the test moves by hand.
class CodexApp
{
public:
    // Without a queue and a watch the tracker reads only when update is called. The clock reads
    // now through this, so the object must stay where it is: a moved tracker would go on reading
    // the old object's clock.
    explicit CodexApp(SerialQueue* queue = nullptr, FileWatch* watch = nullptr)
        : tracker(folder / "codex", folder / "logs", queue, watch, [this] { return now; })
    {
        // Only the Codex home is made here; the log folder appears with the first log written.
        std::filesystem::create_directories(folder / "codex");
    }

    std::filesystem::path log(const std::string& relative, const std::string& lines)
    {
        return folder.write(std::filesystem::path("logs") / relative, lines);
    }
    // Reads threadID rather than the returned context, so these checks depend on the logs and not
    // on the databases. The default process number is the one in the tests' log names.
    std::optional<std::string> viewed(std::int32_t processID = 4242)
    {
        tracker.update(processID, std::nullopt, false);
        return tracker.threadID;
    }
    std::filesystem::path home() const { return folder / "codex"; }

    // The tracker is built from the folder and its clock reads now, so both must be declared
    // before it and outlive it.
    TemporaryFolder folder;
    double now = 1000.0;
    ViewedThreadTracker tracker;
};

TEST(ViewedThreadTrackerTest, RoutesSetClearOrKeepTheThread)
{
    struct Case
    {
        std::string route;
        std::optional<std::string> thread;
        // True when the route is acted on, whether it sets or clears the thread. An ignored route
        // must not count as the newest one.
        bool stampMoves;
    };
    const std::vector<Case> cases = {
        {local(threadB) + "?tab=x", threadB, true},
        {local(threadB) + "/turn/3", threadB, true},
        {"local/" + threadB, threadB, true},
        {"/local/not-a-uuid", threadA, false},
        {"/projects/" + threadB, threadA, false},
        {"/", std::nullopt, true},
        {"/new", std::nullopt, true},
        {"/new?from=menu", std::nullopt, true},
        {"/settings", threadA, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.route);
        CodexApp app;
        const auto file = app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
        ASSERT_EQ(app.viewed(), threadA);
        append(file, sidebar("10:00:03", item.route));
        EXPECT_EQ(app.viewed(), item.thread);
        // A line stamped between the two is applied only when the route above left the stamp alone.
        append(file, sidebar("10:00:02", local(threadC)));
        // After /new the last stamp is 10:00:03, so the 10:00:02 line is too old and the thread
        // stays cleared. After /settings it is still 10:00:01, so thread C is taken.
        EXPECT_EQ(app.viewed(), item.stampMoves ? item.thread : threadC);
    }
}

TEST(ViewedThreadTrackerTest, OlderStampsAndOtherLinesAreIgnored)
{
    CodexApp app;
    const auto file
        = app.log("main-4242-t0-1.log", sidebar("10:00:05", local(threadA)) + sidebar("10:00:04", local(threadB)));
    EXPECT_EQ(app.viewed(), threadA);
    // Each of these three lines is newer than the last one applied and lacks one of the required
    // marks, so only the missing mark can be why it is ignored.
    append(file, "10:00:06 info received browser sidebar owner sync ownerRoutePath=" + local(threadB) + "\n");
    append(file, "10:00:06 info IAB_LIFECYCLE received browser sidebar owner sync route=" + local(threadB) + "\n");
    append(file, "10:00:06 info IAB_LIFECYCLE ownerRoutePath=" + local(threadB) + "\n");
    EXPECT_EQ(app.viewed(), threadA);
    append(file, sidebar("10:00:05", local(threadB)));
    EXPECT_EQ(app.viewed(), threadB) << "an equal stamp is applied";
}

TEST(ViewedThreadTrackerTest, OnlyCompleteLinesAreReadAndShrunkFilesStartOver)
{
    CodexApp app;
    const auto line = sidebar("10:00:02", local(threadB));
    const auto file = app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)) + line.substr(0, 40));
    EXPECT_EQ(app.viewed(), threadA);
    // Takes the rest of the line except its newline: 40 + (size - 41) = size - 1.
    append(file, line.substr(40, line.size() - 41));
    EXPECT_EQ(app.viewed(), threadA) << "still no newline";
    append(file, "\n");
    EXPECT_EQ(app.viewed(), threadB);

    app.folder.write("logs/main-4242-t0-1.log", sidebar("10:00:03", local(threadC)));
    EXPECT_EQ(app.viewed(), threadC) << "a file smaller than its offset is read from the start";
}

TEST(ViewedThreadTrackerTest, ATruncatedLogThatGrowsPastItsOldOffsetIsReadFromTheStart)
{
    CodexApp app;
    const std::string filler(300, 'x');
    const auto file = app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)) + filler + "\n");
    EXPECT_EQ(app.viewed(), threadA);
    const auto line = sidebar("10:00:02", local(threadB));
    // The same file is cut to 20 characters, less than the offset already reached.
    app.folder.write("logs/main-4242-t0-1.log", line.substr(0, 20));
    // This update finds no complete line but must notice the shrinking. By the next one the file
    // is longer than before, and reading on from the old offset would skip the route line.
    EXPECT_EQ(app.viewed(), threadA);
    append(file, line.substr(20) + filler + "\n" + filler + "\n");
    EXPECT_EQ(app.viewed(), threadB);
}

TEST(ViewedThreadTrackerTest, ALogReplacedByALongerOneIsReadFromItsStart)
{
    CodexApp app;
    const std::string filler(300, 'x');
    const auto file = app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)) + filler + "\n");
    EXPECT_EQ(app.viewed(), threadA);
    // Read from the old offset, the new file's route line would be missed.
    const auto replacement = app.log("next.tmp", sidebar("10:00:02", local(threadB)) + filler + "\n" + filler + "\n");
    // The new file is longer than the old offset, so its size gives nothing away; the tracker must
    // recognise that the path now leads to another file.
    std::filesystem::rename(replacement, file);
    EXPECT_EQ(app.viewed(), threadB);
}

TEST(ViewedThreadTrackerTest, AFirstSeenLogIsReadToItsEndAcrossReadChunks)
{
    CodexApp app;
    std::string contents = sidebar("10:00:01", local(threadA));
    // A filler line is 45 bytes, so this stops between 65,486 and 65,530 bytes. The route line
    // after it is longer than 50 bytes and therefore crosses 65,536.
    while (contents.size() < 65536 - 50) {
        contents += "10:00:01 info [renderer] nothing to see here\n";
    }
    contents += sidebar("10:00:02", local(threadB)); // straddles the first chunk's end
    // About 385,000 bytes more, so one chunk is not enough. The lines carry the sync phrase and a
    // later stamp but no route, and must not displace thread B.
    for (int line = 0; line < 5000; ++line) {
        contents += "10:00:03 info [renderer] received browser sidebar owner sync without a route\n";
    }
    app.log("main-4242-t0-1.log", contents);
    EXPECT_EQ(app.viewed(), threadB);
}

TEST(ViewedThreadTrackerTest, ARunawayLineIsDroppedAndTheLinesAfterItRead)
{
    CodexApp app;
    // Two megabytes without a line break: no log line is that long, and holding it is unbounded.
    const auto file = app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)) + std::string(2 << 20, 'x'));
    EXPECT_EQ(app.viewed(), threadA);
    // Everything up to this newline still belongs to the dropped line and must not be read as a
    // line of its own. The route after it is the first one to count again.
    append(file, "tail of the runaway line\n" + sidebar("10:00:02", local(threadB)));
    EXPECT_EQ(app.viewed(), threadB);
    // One more read shows that the offset is still in step after the dropped line.
    append(file, sidebar("10:00:03", local(threadC)));
    EXPECT_EQ(app.viewed(), threadC);
}

TEST(ViewedThreadTrackerTest, LogsOfTheProcessAreReadInPathOrder)
{
    CodexApp app;
    // The stamps are equal and an equal stamp is applied, so the file read last decides. As text
    // '-' (0x2D) comes before '/' (0x2F), which gives a-main, b-main, b/main. Comparing
    // std::filesystem::path values goes name by name, puts folder b before b-main and would end
    // with thread C.
    app.log("2026/b/main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
    app.log("2026/a-main-4242-t0-1.log", sidebar("10:00:01", local(threadB)));
    app.log("2026/b-main-4242-t0-1.log", sidebar("10:00:01", local(threadC)));
    EXPECT_EQ(app.viewed(), threadA) << "as text, '2026/b/' sorts after '2026/b-'";
}

TEST(ViewedThreadTrackerTest, OnlyTheProcessMainLogsCount)
{
    // The name must hold the exact process number between hyphens, then t0, and end in lower-case
    // .log. What stands before the number is free, so a renderer log in a subfolder counts too.
    // Hidden files and whatever lies in hidden folders are skipped.
    const std::vector<std::pair<std::string, bool>> names = {
        {"main-4242-t0-1.log", true},       {"deep/er/renderer-4242-t0-9.log", true},
        {"main-14242-t0-1.log", false},     {"main-424-t0-1.log", false},
        {"main-4242-t1-1.log", false},      {"main-4242-t0-1.LOG", false},
        {"main-4242-t0-1.log.1", false},    {".main-4242-t0-1.log", false},
        {".old/main-4242-t0-1.log", false},
    };
    for (const auto& [name, read] : names) {
        SCOPED_TRACE(name);
        CodexApp app;
        app.log(name, sidebar("10:00:01", local(threadA)));
        EXPECT_EQ(app.viewed(), read ? std::optional(threadA) : std::nullopt);
    }
}

TEST(ViewedThreadTrackerTest, LogsAreRediscoveredAfterTwoSeconds)
{
    CodexApp app;
    EXPECT_EQ(app.viewed(), std::nullopt);
    app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
    // The first search was at 1000.0. At exactly 1002.0 the tracker does not search again yet; at
    // 1002.01 it does.
    app.now += 2.0;
    EXPECT_EQ(app.viewed(), std::nullopt);
    app.now += 0.01;
    EXPECT_EQ(app.viewed(), threadA);
}

TEST(ViewedThreadTrackerTest, ANewProcessStartsAfresh)
{
    CodexApp app;
    app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
    // This log has no route, so thread A can only disappear because the process changed.
    app.log("main-5151-t0-1.log", "10:00:00 info started\n");
    EXPECT_EQ(app.viewed(4242), threadA);
    EXPECT_EQ(app.viewed(5151), std::nullopt);
    EXPECT_EQ(app.viewed(4242), threadA) << "offsets were forgotten, so the log is read again";

    // Without a process no log is read, but a known thread is still described.
    EXPECT_EQ(app.tracker.update(0, std::nullopt, false), std::nullopt);
    // Set by hand while the process stays 0, so the next update has no reason to clear it.
    app.tracker.threadID = threadB;
    const auto context = app.tracker.update(0, 1500.0, false);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->threadID, threadB);
    EXPECT_EQ(context->processLaunchedAt, 1500.0);
}

// The rows cover the fallbacks. An empty name (A) and a NULL one (B) both give way to the title,
// while C's name beats its title. Only A's rollout path ends in an id; B's is too short for one
// and C has none.
void makeStateDatabase(const std::filesystem::path& home)
{
    runSql(home / "state_5.sqlite",
           "CREATE TABLE threads (id TEXT PRIMARY KEY, cwd TEXT, name TEXT, title TEXT, project_id TEXT, "
           "rollout_path TEXT, archived INTEGER);"
           "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT);"
           "INSERT INTO projects VALUES ('p1', 'My App');"
           "INSERT INTO threads VALUES ('"
               + threadA + "', '/home/user/app', '', 'Fix the parser', 'p1', "
               + "'/home/user/.codex/sessions/2026/01/02/rollout-2026-01-02T10-00-00-" + rolloutOfA
               + ".jsonl', 0);"
                 "INSERT INTO threads VALUES ('"
               + threadB
               + "', '/home/user/other', NULL, 'Plain title', NULL, 'short.jsonl', 0);"
                 "INSERT INTO threads VALUES ('"
               + threadC + "', NULL, 'Named', 'Ignored title', 'p1', NULL, 0);");
}

// Thread A's latest turn, begun at 2000, is stored under its rollout id, so both ids must be
// looked up. Its own turn has the greater ordinal, 9, but began at 1500: the start time counts
// first. Thread B's turns begin together, which leaves the ordinal to decide.
void makeHistoryDatabase(const std::filesystem::path& home)
{
    runSql(home / "thread_history_1.sqlite",
           "CREATE TABLE thread_turns (thread_id TEXT, status TEXT, started_at REAL, rollout_ordinal INTEGER);"
           "INSERT INTO thread_turns VALUES ('"
               + threadA
               + "', 'completed', 1500, 9);"
                 "INSERT INTO thread_turns VALUES ('"
               + rolloutOfA
               + "', 'inProgress', 2000, 1);"
                 "INSERT INTO thread_turns VALUES ('"
               + threadB
               + "', 'inProgress', 1000, 1);"
                 "INSERT INTO thread_turns VALUES ('"
               + threadB + "', 'completed', 1000, 2);");
}

// Process 0 keeps the logs out, so the thread set here stays, and forcing the update gets past the
// one-second cache. If nothing is returned, an empty context makes the comparison fail instead of
// dereferencing nothing.
ViewedContext describe(CodexApp& app, const std::string& thread, std::optional<double> launchedAt)
{
    app.tracker.threadID = thread;
    return app.tracker.update(0, launchedAt, true).value_or(ViewedContext {});
}

TEST(ViewedThreadTrackerTest, ThreadsAreDescribedFromTheAppDatabases)
{
    CodexApp app;
    makeStateDatabase(app.home());
    makeHistoryDatabase(app.home());
    // Threads A and C are both in project p1, so describing either one must list both.
    const std::vector<std::string> projectOne = {threadA, threadC};

    struct Case
    {
        std::string name;
        std::string thread;
        std::optional<double> launchedAt;
        // Filled by position: thread, title, folder, project name, the project's threads, whether
        // a turn is running, when the latest turn began, when the process was launched.
        ViewedContext expected;
    };
    // A turn in progress is reported as running only if it fits the launch: one begun at 2000 runs
    // after a launch at 1900 but is a leftover for a launch at 2100. A thread without turns has no
    // running state at all, which is not the same as false.
    const std::vector<Case> cases = {
        {"the rollout's turn is the latest and began after launch",
         threadA,
         1900.0,
         {threadA, "Fix the parser", "/home/user/app", "My App", projectOne, true, 2000.0, 1900.0}},
        {"a turn left running by an earlier launch",
         threadA,
         2100.0,
         {threadA, "Fix the parser", "/home/user/app", "My App", projectOne, false, 2000.0, 2100.0}},
        {"no launch time: any turn in progress runs",
         threadA,
         std::nullopt,
         {threadA, "Fix the parser", "/home/user/app", "My App", projectOne, true, 2000.0, std::nullopt}},
        {"tied start, the greater ordinal wins; no project",
         threadB,
         std::nullopt,
         {threadB, "Plain title", "/home/user/other", "", std::nullopt, false, 1000.0, std::nullopt}},
        {"name before title, no turns",
         threadC,
         std::nullopt,
         {threadC, "Named", "", "My App", projectOne, std::nullopt, std::nullopt, std::nullopt}},
        {"unknown thread",
         "019b2c3d-4e5f-7a8b-9c0d-000000000000",
         5.0,
         {"019b2c3d-4e5f-7a8b-9c0d-000000000000", "", "", "", std::nullopt, std::nullopt, std::nullopt, 5.0}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(describe(app, item.thread, item.launchedAt), item.expected);
    }
}

TEST(ViewedThreadTrackerTest, MissingOrForeignDatabasesGiveEmptyDetails)
{
    CodexApp app;
    const ViewedContext bare {threadA, "", "", "", std::nullopt, std::nullopt, std::nullopt, 1.0};
    EXPECT_EQ(describe(app, threadA, 1.0), bare);
    EXPECT_FALSE(std::filesystem::exists(app.home() / "state_5.sqlite")) << "opened read-only, never created";

    // Both files now open, but one lacks the threads table and the other most of the columns. That
    // must give empty details, the same as missing files.
    runSql(app.home() / "state_5.sqlite", "CREATE TABLE other (id TEXT);");
    runSql(app.home() / "thread_history_1.sqlite", "CREATE TABLE thread_turns (thread_id TEXT);");
    EXPECT_EQ(describe(app, threadA, 1.0), bare);
}

TEST(ViewedThreadTrackerTest, TheContextIsKeptForOneSecondUnlessForced)
{
    CodexApp app;
    makeStateDatabase(app.home());
    const auto file = app.log("main-4242-t0-1.log", sidebar("10:00:01", local(threadC)));
    // Changes the database without telling the tracker, so a title that stays the same shows that
    // the cache answered.
    const auto rename = [&app](const std::string& name) {
        runSql(app.home() / "state_5.sqlite", "UPDATE threads SET name = '" + name + "' WHERE id = '" + threadC + "'");
    };
    // Dereferences the result unchecked, so the log must name a thread before this is called.
    const auto title = [&app](bool force) { return app.tracker.update(4242, std::nullopt, force)->title; };

    EXPECT_EQ(title(false), "Named");
    rename("Second");
    app.now += 0.5;
    EXPECT_EQ(title(false), "Named");
    // Forcing reads again and also restarts the second, now counted from 1000.5.
    EXPECT_EQ(title(true), "Second");
    rename("Third");
    app.now += 0.99;
    EXPECT_EQ(title(false), "Second");
    // A full second after the forced read is enough, whereas the search for logs needs more than
    // its two seconds.
    app.now += 0.01;
    EXPECT_EQ(title(false), "Third");

    append(file, sidebar("10:00:02", local(threadA)));
    EXPECT_EQ(title(false), "Fix the parser") << "another thread is never answered from the cache";
}

TEST(ViewedThreadTrackerTest, TheGlobalStateAddsSidebarProjects)
{
    CodexApp app;
    makeStateDatabase(app.home());
    // These two threads appear in the JSON file only; the database has no rows for them.
    const std::string other = "019b2c3d-4e5f-7a8b-9c0d-0000000000e1";
    const std::string loose = "019b2c3d-4e5f-7a8b-9c0d-0000000000e2";
    // Puts thread A and other into L1, and loose into L2, which has a path but no name. The entry
    // remote-one also points to L1 but is of the cloud kind, so it must not be listed among the
    // project's threads.
    const auto writeState = [&](const std::string& name) {
        app.folder.write(
            "codex/.codex-global-state.json",
            R"({"thread-project-assignments": {")" + threadA + R"(": {"projectKind": "local", "projectId": "L1"}, ")"
                + other
                + R"(": {"projectKind": "local", "projectId": "L1"}, "remote-one": {"projectKind": "cloud", "projectId": "L1"}, ")"
                + loose + R"(": {"projectKind": "local", "projectId": "L2"}}, "local-projects": {"L1": {"name": ")"
                + name + R"("}, "L2": {"path": "/tmp"}}, "other-setting": [1, 2]})");
    };
    // The order of the joined list is not promised, so both sides are sorted before comparing.
    const auto sorted = [](std::vector<std::string> threads) {
        std::sort(threads.begin(), threads.end());
        return threads;
    };

    writeState("Sidebar Project");
    auto context = describe(app, threadA, std::nullopt);
    EXPECT_EQ(context.projectName, "Sidebar Project");
    // The database gives A and C, the JSON file A and other; the result joins them and holds A
    // once.
    EXPECT_EQ(sorted(context.projectThreads.value()), sorted({threadA, threadC, other}));

    context = describe(app, loose, std::nullopt);
    EXPECT_EQ(context.projectName, "") << "a project without a name keeps the database's (none here)";
    EXPECT_EQ(context.projectThreads, std::vector<std::string> {loose});

    // The JSON breaks off after a colon, as in a file caught half written.
    app.folder.write("codex/.codex-global-state.json", R"({"thread-project-assignments": )");
    EXPECT_EQ(describe(app, threadA, std::nullopt).projectName, "Sidebar Project") << "a broken file keeps the catalog";
    writeState("Renamed Project");
    // The broken version must not stop later ones from being read.
    EXPECT_EQ(describe(app, threadA, std::nullopt).projectName, "Renamed Project");
    std::filesystem::remove(app.home() / ".codex-global-state.json");
    // With the file removed, the names read last stay in use.
    EXPECT_EQ(describe(app, threadA, std::nullopt).projectName, "Renamed Project");
}

class ViewedThreadTrackerWatchTest : public ::testing::Test
{
protected:
    // Work put on this queue waits until a test drains it, so the moment it runs is fixed.
    ManualSerialQueue queue {"orvane.browsing"};
    FakeFileWatch files;
    // Declared after the queue and the watch it points to, so it is destroyed before them. The
    // pointer lets a test end the tracker early and see what it leaves behind.
    std::unique_ptr<CodexApp> app = std::make_unique<CodexApp>(&queue, &files);
    int selectionChanges = 0;

    void SetUp() override
    {
        app->tracker.onSelectionChange = [this] { ++selectionChanges; };
    }
    std::string path(const std::string& relative) const { return (app->folder / relative).native(); }
    std::vector<std::string> watched() const
    {
        std::vector<std::string> paths;
        for (const auto& [path, entry] : files.active) {
            paths.push_back(path);
        }
        return paths;
    }
};

TEST_F(ViewedThreadTrackerWatchTest, WatchesTheLogsAndTheirFolders)
{
    app->log("2026/01/main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
    // An empty log is watched as well, since a route may be written to it later.
    app->log("2026/01/main-4242-t0-2.log", "");
    app->viewed();
    EXPECT_EQ(
        watched(),
        (std::vector<std::string> {path("logs"), path("logs/2026"), path("logs/2026/01"),
                                   path("logs/2026/01/main-4242-t0-1.log"), path("logs/2026/01/main-4242-t0-2.log")}));
    // The second argument tells a folder's watch from a file's.
    EXPECT_TRUE(files.watching(path("logs/2026"), true));
    EXPECT_TRUE(files.watching(path("logs/2026/01/main-4242-t0-1.log"), false));

    app->viewed(5151);
    EXPECT_EQ(watched(), std::vector<std::string> {path("logs")}) << "the former process's watches are gone";
    // The log folder itself was still being watched; ending the tracker must release that watch
    // too.
    app.reset();
    EXPECT_TRUE(files.active.empty());
}

TEST_F(ViewedThreadTrackerWatchTest, AWrittenLogIsReadAtOnce)
{
    const auto log = app->log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
    app->viewed();
    append(log, sidebar("10:00:02", local(threadB)));
    ASSERT_TRUE(files.fire(log.native(), {.write = true, .extend = true}));
    // Runs what the event put on the queue. There is no update call and the clock stands still, so
    // the event alone must lead to the reading.
    queue.drain();
    EXPECT_EQ(app->tracker.threadID, threadB);
    EXPECT_EQ(selectionChanges, 1);

    append(log, sidebar("10:00:03", "/settings"));
    files.fire(log.native(), {.write = true, .extend = true});
    queue.drain();
    EXPECT_EQ(selectionChanges, 1) << "the thread did not change";
}

TEST_F(ViewedThreadTrackerWatchTest, AFolderChangeRediscoversTheLogs)
{
    // This update finds no logs and starts the two-second wait, which the folder event must then
    // cut short.
    app->viewed();
    app->log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
    files.fire(path("logs"), {.write = true});
    queue.drain();
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(app->viewed(), threadA) << "rediscovered within the two seconds";
    EXPECT_TRUE(files.watching(path("logs/main-4242-t0-1.log"), false));
}

TEST_F(ViewedThreadTrackerWatchTest, AMovedLogLosesItsWatchAndOffset)
{
    const auto log = app->log("main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
    app->viewed();
    // Cleared by hand, so thread A can come back only if the log is read again from its start.
    app->tracker.threadID.reset();
    // The file itself stays where it is; the event alone must make the tracker drop the watch and
    // the offset.
    files.fire(log.native(), {.rename = true});
    queue.drain();
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_FALSE(files.watching(log.native(), false));
    EXPECT_EQ(app->viewed(), threadA) << "found again and read from its start";
    EXPECT_TRUE(files.watching(log.native(), false));

    files.fire(path("logs"), {.deleted = true});
    queue.drain();
    EXPECT_FALSE(files.watching(path("logs"), true));
    // Losing the watch on the log folder itself is reported too.
    EXPECT_EQ(selectionChanges, 2);
}

// The tracker with real watches, confined to its queue as in the application.
TEST(ViewedThreadTrackerInotifyTest, AnAppendedRouteIsSeenWithoutAnUpdate)
{
    ThreadSerialQueue queue("orvane.browsing", SerialQueue::Priority::userInitiated);
    InotifyFileWatch files;
    std::unique_ptr<CodexApp> app;
    std::promise<std::optional<std::string>> changed;
    // Runs the work on the queue and waits for it, so whatever it captured by reference is still
    // alive. Calling this from the queue itself would wait forever.
    const auto onQueue = [&queue](const std::function<void()>& work) {
        std::promise<void> done;
        queue.async([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    };
    onQueue([&] {
        app = std::make_unique<CodexApp>(&queue, &files);
        // A promise takes one value and a second set_value throws. The update below does not
        // report thread A through this callback, so the appended route is the only change
        // expected.
        app->tracker.onSelectionChange = [&] { changed.set_value(app->tracker.threadID); };
        app->log("2026/01/02/main-4242-t0-1.log", sidebar("10:00:01", local(threadA)));
        // The watches must be in place before the append below, or its event would be missed.
        EXPECT_EQ(app->viewed(), threadA);
    });
    append(app->folder / "logs/2026/01/02/main-4242-t0-1.log", sidebar("10:00:02", local(threadB)));
    auto future = changed.get_future();
    // Five seconds is the upper limit, not a fixed delay: the wait ends with the change. Stopping
    // here on a timeout keeps get() from blocking forever.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(future.get(), threadB);
    // The tracker lives on the queue, so it is destroyed there as well, while the queue and the
    // watches still exist.
    onQueue([&] { app.reset(); });
}

} // namespace
} // namespace orvane
