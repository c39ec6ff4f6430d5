/*
 * Exercises following, the cycle that turns the current choice of agent, window, session, project
 * and day into a published usage snapshot. A run has a context step on the browsing queue, which
 * reads the cache, and an apply step on the main queue, which publishes only if the choice is
 * still the same. Requests made during a run merge into one rerun, and a run whose answer cannot
 * have changed publishes nothing. Later tests cover the Claude desktop app, where the follow also
 * decides whether the window is recognised. The cache is filled by separate UsageStore objects, so
 * the model sees those writes as commits of another connection.
 */
#include "model/MeterModel.h"
#include "model/MeterModelHarness.h"
#include "store/UsageStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using testing::MeterModelHarness;

const AgentIdentity claudeTerminal {"org.gnome.Terminal", "Terminal", AgentSource::claude};
// The title repeats the title of the alpha session below, so window and selection agree.
const AgentHostIdentity window {7, 4100, "org.gnome.Terminal", "Terminal", "Fix parser — claude"};

// Only input and output carry tokens, so an event adds their sum to a total: 1000 and 200 count as
// 1200.
AgentEvent event(const AgentSession& session, std::string id, double timestamp, std::int64_t input, std::int64_t output)
{
    return {session, std::move(id), timestamp, "claude-sonnet-5-5", TokenUsage::clamped(input, 0, output, 0), 2.0};
}

// A cache holding two Claude Code sessions of today and an Antigravity conversation, followed from a
// terminal that shows the first session.
class MeterModelFollowTest : public ::testing::Test
{
protected:
    MeterModelHarness harness;
    const AgentSession alpha {AgentSource::claude, "s-alpha", "/work/alpha", "Fix parser", MeterModelHarness::noon};
    const AgentSession beta {AgentSource::claude, "s-beta", "/work/beta", "Write docs", MeterModelHarness::noon};
    const AgentSession conversation {AgentSource::antigravity, "g-1", "antigravity-project:one", "Plan",
                                     MeterModelHarness::noon};
    // Stays null until SetUp, so that the cache file is written before the model is made.
    std::shared_ptr<MeterModel> model;

    void SetUp() override
    {
        AgentBatch batch;
        batch.sessions = {alpha, beta, conversation};
        batch.events = {event(alpha, "a1", MeterModelHarness::noon - 600, 1000, 200),
                        event(alpha, "a2", MeterModelHarness::noon - 300, 3000, 400),
                        event(beta, "b1", MeterModelHarness::noon - 200, 500, 50),
                        event(conversation, "g1", MeterModelHarness::noon - 100, 70, 7)};
        // The store is a temporary and is gone at the end of the statement, before the model
        // exists.
        UsageStore(harness.root, harness.database).importAgents(batch);

        model = harness.make();
        // The choice is written straight into the model instead of going through attach(), which
        // would queue a follow of its own.
        model->agent = claudeTerminal;
        model->attachedHost = window;
        model->selectedSession = alpha.id;
    }

    // One run: its context step, then its apply step.
    void runOnce()
    {
        // Takes exactly one task. If another request came in during the run, draining the main
        // queue puts the rerun on the browsing queue, where it stays pending for the test to see.
        ASSERT_TRUE(harness.browsing().runOne());
        harness.mainQueue.drain();
    }
};

TEST_F(MeterModelFollowTest, PublishesTheViewedSessionsSnapshotAndSessionList)
{
    model->followViewedThread(false);
    runOnce();
    EXPECT_EQ(harness.changes, 1);
    EXPECT_FALSE(*model->loading);
    EXPECT_EQ(model->snapshot->threadID, "external/claude/s-alpha");
    // Alpha's two events give 1200 + 3400 = 4600. Today's total adds beta's 550 to reach 5150 and
    // leaves out the 77 of the Antigravity conversation, which belongs to another source.
    EXPECT_EQ(model->snapshot->threadTokens, 4600);
    EXPECT_EQ(model->snapshot->todayTokens, 5150);
    EXPECT_EQ(model->snapshot->dayStart, MeterModelHarness::noon - 12 * 3600);
    // The conversation is missing from the list as well: only sessions of the followed agent are
    // offered.
    ASSERT_EQ(model->agentSessions->size(), 2U);
    EXPECT_TRUE(harness.browsing().pending.empty());
}

TEST_F(MeterModelFollowTest, RequestsDuringARunMergeIntoOneRerunForcedIfAnyWas)
{
    model->followViewedThread(true);
    runOnce();
    ASSERT_EQ(harness.changes, 1);

    // Unchanged thread and day: only a forced run queries and publishes again, here a new response.
    AgentBatch later;
    later.events = {event(alpha, "a3", MeterModelHarness::noon - 60, 100, 10)};
    UsageStore(harness.root, harness.database).importAgents(later);
    // The first call starts an unforced run, and the next three fold into one rerun. The third
    // makes that rerun forced, and the unforced fourth does not take this back.
    model->followViewedThread(false);
    model->followViewedThread(false);
    model->followViewedThread(true);
    model->followViewedThread(false);
    EXPECT_EQ(harness.browsing().pending.size(), 1U);
    runOnce();
    // The run just finished was the unforced one. Thread and day were unchanged, so the new
    // response waits for the forced rerun.
    EXPECT_EQ(harness.changes, 1);
    EXPECT_EQ(harness.browsing().pending.size(), 1U);
    runOnce();
    EXPECT_EQ(harness.changes, 2);
    EXPECT_TRUE(harness.browsing().pending.empty());

    // One run and one rerun, neither of them forced, so neither queries again.
    model->followViewedThread(false);
    model->followViewedThread(false);
    runOnce();
    runOnce();
    EXPECT_EQ(harness.changes, 2) << "an unforced re-run of an unchanged view publishes nothing";
    EXPECT_TRUE(harness.browsing().pending.empty());

    model->followViewedThread(false);
    runOnce();
    EXPECT_TRUE(harness.browsing().pending.empty()) << "no request, no re-run";
}

TEST_F(MeterModelFollowTest, AForcedRunOfAnUnchangedCachePublishesNothingUntilAnotherConnectionCommits)
{
    model->followViewedThread(true);
    runOnce();
    ASSERT_EQ(harness.changes, 1);
    const UsageSnapshot first = *model->snapshot;
    // Forcing gets past the check of thread and day, but not past the check that the cache has
    // changed since the same question was last answered.
    for (int tick = 0; tick < 3; ++tick) {
        model->followViewedThread(true);
        runOnce();
    }
    EXPECT_EQ(harness.changes, 1) << "the same question of the same cache has the same answer";

    AgentBatch later;
    later.events = {event(alpha, "a3", MeterModelHarness::noon - 60, 100, 10)};
    UsageStore(harness.root, harness.database).importAgents(later);
    model->followViewedThread(true);
    runOnce();
    EXPECT_EQ(harness.changes, 2);
    // The imported event brings 100 input and 10 output tokens.
    EXPECT_EQ(model->snapshot->todayTokens, first.todayTokens + 110);

    // Another question of the same cache is asked: the choice of another session.
    model->selectedSession = beta.id;
    model->followViewedThread(true);
    runOnce();
    EXPECT_EQ(harness.changes, 3);
    EXPECT_EQ(model->snapshot->threadID, "external/claude/s-beta");
}

TEST_F(MeterModelFollowTest, UnforcedRunQueriesOnlyWhenThreadDayOrAntigravityProjectChanged)
{
    model->followViewedThread(true);
    runOnce();

    // The changed project leaves the published snapshot as it is, because an unforced run for a
    // terminal agent compares only thread and day.
    model->selectedProject = "/work/beta";
    model->followViewedThread(false);
    runOnce();
    EXPECT_EQ(harness.changes, 1) << "outside Antigravity the project does not count";

    model->selectedProject = std::nullopt;
    model->selectedSession = beta.id;
    model->followViewedThread(false);
    runOnce();
    EXPECT_EQ(harness.changes, 2);
    EXPECT_EQ(model->snapshot->threadID, "external/claude/s-beta");

    // Moving the clock forward by a day changes the day without any choice being made. The new day
    // starts at noon plus twelve hours, and no event falls into it.
    harness.now += MeterModelHarness::day;
    model->followViewedThread(false);
    runOnce();
    EXPECT_EQ(harness.changes, 3);
    EXPECT_EQ(model->snapshot->dayStart, MeterModelHarness::noon + 12 * 3600);
    EXPECT_EQ(model->snapshot->todayTokens, 0);

    model->agent = AgentIdentity {"com.google.antigravity", "Antigravity", AgentSource::antigravity};
    model->attachedHost.reset();
    model->selectedSession = conversation.id;
    // The clock goes back so that the conversation's event lies in the current day again.
    harness.now -= MeterModelHarness::day;
    model->followViewedThread(true);
    runOnce();
    ASSERT_EQ(harness.changes, 4);
    EXPECT_EQ(model->snapshot->project, "antigravity-project:one");
    model->followViewedThread(false);
    runOnce();
    EXPECT_EQ(harness.changes, 4);
    // For Antigravity the project is part of the comparison, so this alone makes an unforced run
    // publish, with session and day unchanged.
    model->selectedProject = "antigravity-project:two";
    model->followViewedThread(false);
    runOnce();
    EXPECT_EQ(harness.changes, 5);
}

TEST_F(MeterModelFollowTest, ResultIsDroppedWhenTheChoiceChangedDuringTheRun)
{
    const std::vector<std::pair<const char*, std::function<void(MeterModel&)>>> changes {
        {"nothing", [](MeterModel&) {}},
        {"window title", [](MeterModel& model) { model.attachedHost->title = "Write docs — claude"; }},
        {"window", [](MeterModel& model) { model.attachedHost->windowID = 8; }},
        {"no window", [](MeterModel& model) { model.attachedHost.reset(); }},
        {"agent",
         [](MeterModel& model) {
             // Same source, other terminal: the whole identity has to match, not only the source.
             model.agent = AgentIdentity {"org.kde.konsole", "Konsole", AgentSource::claude};
         }},
        {"source",
         [](MeterModel& model) {
             model.agent = AgentIdentity {"org.gnome.Terminal", "Terminal", AgentSource::opencode};
         }},
        {"session", [](MeterModel& model) { model.selectedSession = "s-beta"; }},
        {"project", [](MeterModel& model) { model.selectedProject = "/work/beta"; }},
        {"day",
         [](MeterModel& model) { model.selectedDate = MeterModelHarness::noon - 12 * 3600 - MeterModelHarness::day; }},
        {"recognition", [](MeterModel& model) { model.targetRecognized = false; }},
    };
    for (const auto& [name, change] : changes) {
        // The rows share one model, so the choice is put back for each. The snapshot is emptied
        // because the last check reads from its thread whether anything was published.
        harness.changes = 0;
        model->snapshot = UsageSnapshot();
        model->agent = claudeTerminal;
        model->attachedHost = window;
        model->selectedSession = alpha.id;
        model->selectedProject = std::nullopt;
        model->selectedDate = std::nullopt;
        model->targetRecognized = true;

        model->followViewedThread(true);
        // Only the context step runs here. The change then falls between the two steps, just
        // before the drain would apply a result worked out for the old choice.
        ASSERT_TRUE(harness.browsing().runOne());
        change(*model);
        harness.mainQueue.drain();
        const bool published = std::string(name) == "nothing";
        EXPECT_EQ(harness.changes, published ? 1 : 0) << name;
        EXPECT_EQ(model->snapshot->threadID.empty(), !published) << name;
    }
}

TEST_F(MeterModelFollowTest, CodexInATerminalHasNoRuntimeState)
{
    for (const bool desktopApp : {false, true}) {
        // Both rows have the codex source and differ only in the host. Runtime state is known for
        // the desktop app alone, while neither row reports a running task or a speed.
        model->agent
            = desktopApp ? AgentIdentity::codex : AgentIdentity {"org.gnome.Terminal", "Terminal", AgentSource::codex};
        model->selectedSession.reset();
        model->followViewedThread(true);
        runOnce();
        EXPECT_EQ(model->snapshot->runtimeKnown, desktopApp) << desktopApp;
        EXPECT_FALSE(model->snapshot->isRunning);
        EXPECT_FALSE(model->snapshot->speed.has_value());
    }
}

TEST_F(MeterModelFollowTest, UnlistedSessionGivesNoContextAndTheEmptyProject)
{
    model->selectedSession = "s-gone";
    model->followViewedThread(true);
    runOnce();
    // A session the cache does not list is still an answer: the snapshot is published without a
    // thread, and the label asks for a choice.
    EXPECT_EQ(harness.changes, 1);
    EXPECT_TRUE(model->snapshot->threadID.empty());
    EXPECT_FALSE(model->snapshot->threadTokens.has_value());
    EXPECT_EQ(model->runtimeLabel(), "Select session");

    model->selectedProject = "/work/beta";
    model->followViewedThread(true);
    runOnce();
    EXPECT_EQ(model->snapshot->project, "/work/beta");
    // The project total does not depend on a session: beta's 500 + 50 tokens count although no
    // thread was found.
    EXPECT_EQ(model->snapshot->projectTokens, 550);
}

TEST_F(MeterModelFollowTest, UnrecognisedHostIsNotFollowed)
{
    model->targetRecognized = false;
    model->followViewedThread(true);
    // Both kinds of request are refused before a run is marked as started. If the mark were left
    // behind, the next valid request would wait for a run that never ends.
    model->followViewedThread(false);
    EXPECT_TRUE(harness.browsing().pending.empty());

    model->targetRecognized = true;
    model->followViewedThread(false);
    EXPECT_EQ(harness.browsing().pending.size(), 1U) << "the ignored calls left no run in flight";
}

TEST_F(MeterModelFollowTest, AntigravityWindowIsResolvedFromItsTitle)
{
    model->agent = AgentIdentity {"com.google.antigravity", "Antigravity", AgentSource::antigravity};
    model->selectedSession.reset();
    // No session is chosen, so the part of the title that matches the conversation's title, Plan,
    // has to find it. Its single event gives 70 + 7 = 77 tokens.
    model->attachedHost = AgentHostIdentity {4, 30, "com.google.antigravity", "Antigravity", "Plan — Antigravity"};
    model->followViewedThread(true);
    runOnce();
    EXPECT_EQ(model->snapshot->threadID, "external/antigravity/g-1");
    EXPECT_EQ(model->snapshot->threadTokens, 77);

    model->attachedHost.reset();
    model->followViewedThread(true);
    runOnce();
    EXPECT_TRUE(model->snapshot->threadID.empty()) << "without a window there is nothing to resolve";
}

TEST_F(MeterModelFollowTest, CodexAppThreadChangeAsksForAnUnforcedFollow)
{
    const auto logs = harness.paths.otherAppLogs("com.openai.codex");
    // The directory is there before the first run, which is the one that sets up the watch checked
    // below.
    std::filesystem::create_directories(logs);
    RunningApplication app;
    app.processID = 10;
    app.bundleIdentifier = "com.openai.codex";
    harness.workspace.applications = {app};
    model->agent = AgentIdentity::codex;
    model->attachedHost.reset();
    model->followViewedThread(true);
    runOnce();
    ASSERT_TRUE(harness.fileWatch.watching(logs.string(), true));

    ASSERT_TRUE(harness.fileWatch.fire(logs.string(), {.write = true}));
    // The watch's own delivery runs on the browsing queue. It only posts to the main queue, and
    // the follow is requested when that is drained.
    ASSERT_TRUE(harness.browsing().runOne());
    EXPECT_TRUE(harness.browsing().pending.empty()) << "the watch posts to the main queue, not to itself";
    harness.mainQueue.drain();
    EXPECT_EQ(harness.browsing().pending.size(), 1U);
    runOnce();

    // The watch may outlive the model by a delivery.
    harness.fileWatch.fire(logs.string(), {.write = true});
    // Runs the delivery but not what it posted, so a task for the model is still on the main queue
    // when the model goes away.
    harness.browsing().runOne();
    model.reset();
    // The harness's handle is let go as well as the fixture's. The drain then has to cope with a
    // model that is gone, and the test passes by getting through it.
    harness.model.reset();
    harness.mainQueue.drain();
}

TEST_F(MeterModelFollowTest, MissingCacheGivesNoResultAndTheNextRunRetries)
{
    // Moved away before the model's first run, so the context step finds no cache at the path.
    std::filesystem::rename(harness.database, harness.folder / "aside.sqlite");
    model->followViewedThread(true);
    runOnce();
    EXPECT_EQ(harness.changes, 0);
    // Loading stays on because no result was applied. The failed run still ends properly, or the
    // follow after the file is back would not be able to start.
    EXPECT_TRUE(*model->loading);

    std::filesystem::rename(harness.folder / "aside.sqlite", harness.database);
    model->followViewedThread(true);
    runOnce();
    EXPECT_EQ(harness.changes, 1);
    EXPECT_FALSE(*model->loading);
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// The desktop app's own ID for the session. The log names this one, while the published thread
// uses the CLI ID below.
const std::string focusedDesktopID = "local_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c51";
const std::string focusedCliID = "aaaaaaaa-0000-4000-8000-000000000005";
constexpr std::int32_t claudeProcess = 5200;

// Builds a window that counts as a main one: layer 0, owned by the Claude process. A test then
// alters one property to see whether it still counts.
WindowInfo claudeWindow(std::uint32_t number, double width, double height)
{
    return {number, claudeProcess, 0, "Claude", ScreenRect {0, 0, width, height}, true};
}

// The Claude desktop app focused on one local session, in a cache that knows that session.
class MeterModelClaudeDesktopTest : public MeterModelFollowTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it makes the model and sets up the terminal choice that the lines
        // below replace.
        MeterModelFollowTest::SetUp();
        // Links the two IDs. The focused session is found by its desktop ID in the log and then
        // turned into the CLI ID through this record.
        const nlohmann::json record = {{"sessionId", focusedDesktopID},
                                       {"cliSessionId", focusedCliID},
                                       {"title", "Desktop work"},
                                       {"cwd", "/work/alpha"}};
        harness.folder.write("home/.config/Claude/claude-code-sessions/" + focusedDesktopID + ".json", record.dump());
        harness.folder.write("home/.config/Claude/logs/main.log",
                             "2026-12-18 12:00:01 [info] [CCD] LocalSessions.setFocusedSession: sessionId="
                                 + focusedDesktopID + " source=sidebar\n");
        RunningApplication application;
        application.processID = claudeProcess;
        application.bundleIdentifier = "com.anthropic.claudefordesktop";
        harness.workspace.applications = {application};
        // A single large window, with the number of the attached host, is the state in which the
        // focused session can be tied to the window.
        harness.windowList.entries = {claudeWindow(20, 1200, 800)};

        model->agent = AgentIdentity {"com.anthropic.claudefordesktop", "Claude Code", AgentSource::claude};
        model->attachedHost
            = AgentHostIdentity {20, claudeProcess, "com.anthropic.claudefordesktop", "Claude", "Claude"};
        model->selectedSession.reset();
        // A terminal in this state would not be followed at all. This app is followed anyway,
        // because the follow is what recognises it.
        model->targetRecognized = false;
    }

    void follow()
    {
        model->followViewedThread(true);
        runOnce();
    }
};

TEST_F(MeterModelClaudeDesktopTest, RecognisedWhileOneWindowShowsAFocusedSession)
{
    // Palettes, small panels, other layers and other processes do not make a second window.
    harness.windowList.entries.push_back(claudeWindow(21, 300, 600));
    harness.windowList.entries.push_back(claudeWindow(22, 900, 250));
    // These three are large enough to count, so each is left out for one reason: its layer, a
    // foreign process, or no known owner.
    WindowInfo floating = claudeWindow(23, 900, 700);
    floating.layer = 3;
    WindowInfo foreign = claudeWindow(24, 900, 700);
    foreign.ownerProcessID = 99;
    WindowInfo unnamedOwner = claudeWindow(25, 900, 700);
    unnamedOwner.ownerProcessID.reset();
    harness.windowList.entries.insert(harness.windowList.entries.end(), {floating, foreign, unnamedOwner});
    follow();
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_EQ(model->snapshot->threadID, "external/claude/" + focusedCliID);

    // At 401 by 251 the window is just large enough to be the second one. Recognition given by the
    // earlier follow is taken back and the thread is emptied.
    harness.windowList.entries.push_back(claudeWindow(26, 401, 251));
    follow();
    EXPECT_FALSE(*model->targetRecognized) << "with two windows the focused session may be in either";
    EXPECT_TRUE(model->snapshot->threadID.empty());

    // A session chosen by hand counts as found, whatever the windows.
    model->selectedSession = alpha.id;
    follow();
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_EQ(model->snapshot->threadID, "external/claude/s-alpha");
    // A choice by hand counts only if the cache lists the session, so this one ends the
    // recognition again.
    model->selectedSession = "s-gone";
    follow();
    EXPECT_FALSE(*model->targetRecognized);

    model->selectedSession.reset();
    // Takes away window 26, which was added last, and so leaves one window that counts.
    // Recognition comes back without a new attachment.
    harness.windowList.entries.pop_back();
    follow();
    EXPECT_TRUE(*model->targetRecognized);
}

TEST_F(MeterModelClaudeDesktopTest, UnreadableWindowListCountsAsOneWindow)
{
    // An empty list is taken as unreadable and not as proof that there is no window; otherwise a
    // failed read would hide the session.
    harness.windowList.entries.clear();
    follow();
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_EQ(harness.windowList.listReads, 1);

    // Only the Claude desktop app needs the list.
    model->agent = claudeTerminal;
    model->targetRecognized = true;
    model->selectedSession = alpha.id;
    follow();
    // Still the one read from before: following a terminal does not ask for the window list.
    EXPECT_EQ(harness.windowList.listReads, 1);
}

} // namespace
} // namespace orvane
