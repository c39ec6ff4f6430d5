/*
 * Drives a window follower through fakes. The rig fills them, make builds the model and the
 * follower, and run advances a manual clock and fires the timer, whereupon the follower samples
 * the window list, picks a host and places, orders and fades the panel. Activations, stacking
 * changes and list notices are sent by hand. Stored settings have to be in place before make,
 * because the follower restores its dock and binding there; model flags are set after it, since
 * the model does not exist earlier. Tests that loop over cases build a fresh rig for each, so no
 * binding carries over.
 */
#include "panel/WindowFollower.h"

#include "fakes/FakeApplicationActivation.h"
#include "fakes/FakeFollowedPanel.h"
#include "fakes/FakeScreens.h"
#include "fakes/FakeWindowOrdering.h"
#include "fakes/ManualTimer.h"
#include "model/MeterModelHarness.h"
#include "support/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::FakeFollowedPanel;
using testing::sameRect;

constexpr std::int32_t terminalPid = 100;
constexpr std::int32_t otherTerminalPid = 101;
constexpr std::int32_t codexPid = 200;
constexpr std::int32_t editorPid = 300;
constexpr std::int32_t ownPid = 400;
constexpr std::int32_t antigravityPid = 500;

// One tick of the 1/60 s timer, a hair longer so that two ticks always make a 1/30 s interval.
constexpr double tick = 0.0167;

// A follower on fakes: one 1440 × 900 screen whose top 25 points are the desktop's panel, the
// model of the model tests, a clock and a timer that run when the test says.
class FollowerRig
{
public:
    FollowerRig()
    {
        screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 1}};
        // Two processes share the XTerm bundle, so that matching by bundle can be told from
        // matching by process. The editor stands for an application whose windows are no hosts,
        // and "orvane" equals the ownBundle handed over in make.
        harness.workspace.applications = {
            {terminalPid, "xterm", "XTerm", std::nullopt, {}},
            {otherTerminalPid, "xterm", "XTerm", std::nullopt, {}},
            {codexPid, "com.openai.codex", "Codex", std::nullopt, {}},
            {editorPid, "org.example.Editor", "Editor", std::nullopt, {}},
            {ownPid, "orvane", "orvane", std::nullopt, {}},
            {antigravityPid, "com.google.antigravity", "Antigravity", std::nullopt, {}},
        };
    }

    // Appends at level 0. The order of the calls matters: where the first supported window is
    // taken, it is the one added earliest.
    void window(std::uint32_t number, std::int32_t pid, const std::string& title, ScreenRect bounds,
                bool onScreen = true)
    {
        harness.windowList.entries.push_back({number, pid, 0, title, bounds, onScreen});
    }

    // The reference points into the entries vector, so a later call to window can leave it
    // dangling. An unknown number throws, which makes a mistyped test fail at once.
    WindowInfo& entry(std::uint32_t number)
    {
        for (auto& item : harness.windowList.entries) {
            if (item.number == number) {
                return item;
            }
        }
        throw std::logic_error("no such window");
    }

    WindowFollower& make()
    {
        model = harness.make();
        auto manual = std::make_unique<testing::ManualTimer>();
        // The follower will own the timer, so the raw pointer is taken before the move. It is
        // valid just as long as the follower lives.
        timer = manual.get();
        FollowerServices services;
        services.windowList = &harness.windowList;
        services.workspace = &harness.workspace;
        services.activation = &activation;
        services.ordering = &ordering;
        services.screens = &screens;
        services.defaults = &harness.defaults;
        services.mainQueue = &harness.mainQueue;
        services.timer = std::move(manual);
        // Captures the rig by address, so a rig must stay where it is after make.
        services.uptime = [this] { return clock; };
        services.ownBundle = "orvane";
        follower = std::make_unique<WindowFollower>(panel, *model, std::move(services));
        return *follower;
    }

    // The application comes to the front, as the desktop would announce it.
    void bringToFront(std::int32_t pid)
    {
        // Set before the announcement, so a listener that asks the workspace during the send finds
        // the new application.
        harness.workspace.frontmost = harness.workspace.runningApplication(pid);
        activation.activations.send(harness.workspace.frontmost);
    }

    void run(double seconds)
    {
        // The clock advances before the timer fires, and the last tick may end a little past the
        // requested time; run(tick) is a single firing. The timer's interval is not consulted, so
        // the follower is called at each tick even after it asked for a slower pace.
        for (double end = clock + seconds; clock < end;) {
            clock += tick;
            timer->fire();
        }
    }

    testing::MeterModelHarness harness;
    testing::FakeScreens screens;
    testing::FakeApplicationActivation activation;
    testing::FakeWindowOrdering ordering;
    FakeFollowedPanel panel;
    std::shared_ptr<MeterModel> model;
    testing::ManualTimer* timer = nullptr;
    double clock = 1000;
    // Declared last and so destroyed first, while the fakes and the model it points to still
    // exist.
    std::unique_ptr<WindowFollower> follower;
};

// Puts the rig under the fixture, so each test starts with its own clock, fakes and panel.
// Protected inheritance still lets a test body use them by their plain names.
class WindowFollowerTest : public ::testing::Test, protected FollowerRig
{
};

// Ends at x = 700 and y = 600, so a panel docked on its right starts at x = 710.
const ScreenRect hostFrame {100, 100, 600, 500};

TEST_F(WindowFollowerTest, FirstLaunchDocksRightAtFifteenPercentWithNoWindow)
{
    auto& follower = make();
    EXPECT_EQ(follower.dock(), (WindowDock {DockEdge::right, 0.15, std::nullopt}));
    // 0 stands for no bound window.
    EXPECT_EQ(follower.windowID(), 0u);
    EXPECT_EQ(follower.restoredOwner(), std::nullopt);
    EXPECT_DOUBLE_EQ(timer->interval, 1.0 / 60);
}

TEST_F(WindowFollowerTest, SettingsRestoreTheDockAndTheBinding)
{
    harness.defaults.set("dockEdge", "left");
    harness.defaults.set("dockAlignment", 0.4);
    harness.defaults.set("dockTopAlignment", 0.9);
    harness.defaults.set("attachedWindowID", 7);
    harness.defaults.set("attachedProcessID", terminalPid);
    harness.defaults.set("attachedBundle", "xterm");
    auto& follower = make();
    EXPECT_EQ(follower.dock(), (WindowDock {DockEdge::left, 0.4, 0.9}));
    EXPECT_EQ(follower.windowID(), 7u);
    EXPECT_EQ(follower.restoredOwner(), (WindowFollower::RestoredOwner {terminalPid, "xterm"}));
}

TEST_F(WindowFollowerTest, UnusableSettingsGiveTheDefaults)
{
    // "Left" fails on its capital letter, and "high" is text where a number belongs. The bundle
    // key is absent, so the other two parts of the binding are dropped with it.
    harness.defaults.set("dockEdge", "Left");
    harness.defaults.set("dockAlignment", "high");
    harness.defaults.set("attachedWindowID", 7);
    harness.defaults.set("attachedProcessID", terminalPid);
    auto& follower = make();
    EXPECT_EQ(follower.dock(), (WindowDock {DockEdge::right, 0.15, std::nullopt}));
    EXPECT_EQ(follower.windowID(), 0u) << "the binding needs all three keys";
}

// Window 7 was bound to the terminal with pid 100 when the program last ran.
TEST_F(WindowFollowerTest, ARestoredBindingIsCheckedAtTheFirstSample)
{
    struct Case
    {
        const char* name;
        std::optional<std::int32_t> ownerNow; // none: the window is gone
        std::int32_t frontmost;
        std::uint32_t bound;
    };
    // Windows 10 and 9 are listed before 7. With the editor in front and 7 in other hands, the
    // choice falls on 10, the first in the list, although 7 belongs to a supported application as
    // well.
    const Case cases[] = {
        {"same owner, nothing supported in front: kept", terminalPid, editorPid, 7},
        {"another process now: the frontmost app's window", otherTerminalPid, codexPid, 9},
        {"another process now: else the first supported window", otherTerminalPid, editorPid, 10},
        {"gone: the frontmost app's window", std::nullopt, codexPid, 9},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FollowerRig fixture;
        fixture.harness.defaults.set("attachedWindowID", 7);
        fixture.harness.defaults.set("attachedProcessID", terminalPid);
        fixture.harness.defaults.set("attachedBundle", "xterm");
        fixture.window(10, otherTerminalPid, "shell", {800, 100, 500, 400});
        fixture.window(9, codexPid, "Main", {100, 300, 700, 500});
        if (test.ownerNow) {
            fixture.window(7, *test.ownerNow, "claude", hostFrame);
        }
        fixture.harness.workspace.frontmost = fixture.harness.workspace.runningApplication(test.frontmost);
        auto& follower = fixture.make();
        // Construction restores the binding unchecked. The first sample compares the owner and
        // clears the restored one, whichever way the comparison ends.
        fixture.run(tick);
        EXPECT_EQ(follower.windowID(), test.bound);
        EXPECT_EQ(follower.restoredOwner(), std::nullopt);
        ASSERT_TRUE(follower.hostIdentity());
        EXPECT_EQ(follower.hostIdentity()->windowID, test.bound);
        EXPECT_EQ(fixture.model->attachedHost, follower.hostIdentity()) << "the model is told";
        // The choice is saved as well, so the next start restores the window that is bound now.
        EXPECT_EQ(fixture.harness.defaults.number("attachedWindowID"), test.bound);
    }
}

// The restored window is off screen (on another desktop, or minimised) while the user works in
// another window of the same terminal; not following, the front-window rule does not apply.
TEST_F(WindowFollowerTest, ARestoredWindowOffScreenGivesWayToASiblingInFront)
{
    for (const bool sameInFront : {true, false}) {
        SCOPED_TRACE(sameInFront ? "the terminal in front" : "another application in front");
        FollowerRig fixture;
        fixture.harness.defaults.set("attachedWindowID", 7);
        fixture.harness.defaults.set("attachedProcessID", terminalPid);
        fixture.harness.defaults.set("attachedBundle", "xterm");
        fixture.window(7, terminalPid, "claude", hostFrame, false);
        // This window belongs to process 101 while process 100 is the one in front: the two are
        // siblings by bundle, not by process.
        fixture.window(11, otherTerminalPid, "shell", {800, 100, 500, 400});
        fixture.harness.workspace.frontmost
            = fixture.harness.workspace.runningApplication(sameInFront ? terminalPid : editorPid);
        auto& follower = fixture.make();
        fixture.model->followsWindow = false;
        fixture.run(tick);
        EXPECT_EQ(follower.windowID(), sameInFront ? 11u : 7u);
        EXPECT_EQ(follower.restoredOwner(), std::nullopt);
        EXPECT_EQ(follower.hostFrame().has_value(), sameInFront) << "nothing beside a window off screen";
    }
}

TEST_F(WindowFollowerTest, HostWindowsMustBeLargerThan400By250)
{
    struct Case
    {
        double width;
        double height;
        bool host;
    };
    // Both limits are exclusive: a width of exactly 400 or a height of exactly 250 fails, and 401
    // × 251 passes.
    for (const Case test : {Case {400, 600, false}, Case {600, 250, false}, Case {401, 251, true}}) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height));
        FollowerRig fixture;
        fixture.window(7, terminalPid, "claude", {100, 100, test.width, test.height});
        auto& follower = fixture.make();
        EXPECT_EQ(follower.attachmentTargets().size(), test.host ? 1u : 0u);
    }
}

TEST_F(WindowFollowerTest, WindowsOfUnsupportedOrUnknownApplicationsAreNoHosts)
{
    window(7, editorPid, "notes", hostFrame);
    window(8, 999, "orphan", hostFrame);
    // These entries fail one condition apiece: 9 has no owner, 10 lies on level 3 instead of 0,
    // and 11 has no bounds. Window 8 above names a process that is not running.
    harness.windowList.entries.push_back({9, std::nullopt, 0, "no owner", hostFrame, true});
    harness.windowList.entries.push_back({10, terminalPid, 3, "kept above", hostFrame, true});
    harness.windowList.entries.push_back({11, terminalPid, 0, "no bounds", std::nullopt, true});
    EXPECT_TRUE(make().attachmentTargets().empty());
}

TEST_F(WindowFollowerTest, FollowsTheHostDockedBesideIt)
{
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    auto& follower = make();
    // Limited to the foreground, a shown panel floats; otherwise it sits just above its host.
    model->onlyForeground = false;
    run(0.5);
    EXPECT_EQ(follower.windowID(), 7u);
    // x is 700 + 10, and y is 100 + 0.15 × (500 − 300) = 130.
    EXPECT_EQ(panel.frame(), (ScreenRect {710, 100 + 0.15 * 200, 280, 300}));
    EXPECT_TRUE(panel.isOnScreen());
    // A single entry after some thirty ticks: the ordering is not repeated while nothing changes.
    EXPECT_EQ(panel.orderedAbove, std::vector<std::uint32_t> {7});
    EXPECT_EQ(panel.level(), WindowLevel::normal);
    EXPECT_DOUBLE_EQ(panel.alphaValue(), 1);
    EXPECT_TRUE(*model->isPresented);

    // The host moves: the panel glides after it and arrives.
    entry(7).bounds = ScreenRect {300, 150, 600, 500};
    // A tenth of a second in, the panel has to be between the old and the new place; a jump would
    // fail the upper bound.
    run(0.1);
    EXPECT_GT(panel.frame().x, 710);
    EXPECT_LT(panel.frame().x, 910);
    run(1);
    EXPECT_EQ(panel.frame(), (ScreenRect {910, 180, 280, 300}));
}

// With a still host the follower sends the desktop nothing; a stacking change orders it again.
TEST_F(WindowFollowerTest, AStillHostCausesNoWindowTrafficUntilTheStackingChanges)
{
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    make();
    model->onlyForeground = false;
    run(0.5);
    // Drops the traffic of the first docking, so that the next three seconds are counted from
    // nothing.
    panel.applied.clear();
    panel.orderedAbove.clear();
    run(3);
    EXPECT_TRUE(panel.applied.empty());
    EXPECT_TRUE(panel.orderedAbove.empty());

    // The user clicked the host, which rose over the panel.
    ordering.stackingChanges.send();
    // The order is renewed by the next tick at the latest, without waiting for the host to move.
    run(tick);
    EXPECT_EQ(panel.orderedAbove, std::vector<std::uint32_t> {7});
}

TEST_F(WindowFollowerTest, SamplesAt60HzWhileTheHostMovesAnd30HzOtherwise)
{
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    auto& follower = make();
    run(0.5);
    // Fires the timer at each 60 Hz tick and counts a sample whenever lastSampleTime has changed.
    // With moving set, the host shifts by one point before each tick, so that a sample finds a new
    // position.
    const auto samplesIn = [&](double seconds, bool moving) {
        int samples = 0;
        double last = follower.lastSampleTime();
        for (double end = clock + seconds; clock < end;) {
            if (moving) {
                entry(7).bounds->x += 1;
            }
            clock += tick;
            timer->fire();
            if (follower.lastSampleTime() != last) {
                ++samples;
                last = follower.lastSampleTime();
            }
        }
        return samples;
    };
    // Two ticks make 0.0334 s, just over 1/30 s, so a follower at rest samples on every second
    // one: about 60 ticks, 30 samples.
    EXPECT_NEAR(samplesIn(1, false), 30, 1);
    EXPECT_DOUBLE_EQ(timer->interval, WindowFollower::restingTickInterval) << "nothing moves: the timer rests";
    EXPECT_NEAR(samplesIn(0.5, true), 30, 1);
    EXPECT_DOUBLE_EQ(timer->interval, WindowFollower::tickInterval);
    EXPECT_TRUE(follower.isHostMoving(clock));
    // Fast sampling lasts 0.3 s past the last change, then drops back.
    EXPECT_NEAR(samplesIn(0.3, false), 18, 1);
    // 0.3 s is about 18 ticks, the same number as the samples counted, so the fast rate held right
    // up to this point.
    EXPECT_FALSE(follower.isHostMoving(clock));
    EXPECT_NEAR(samplesIn(1, false), 30, 1);
}

TEST_F(WindowFollowerTest, AListThatTellsOfChangesLetsAStillHostRestAndWakesTheFollowerWhenItMoves)
{
    harness.windowList.tellsChanges = true;
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    auto& follower = make();
    // The timer runs at its own pace here: every tick comes when the interval it was given ends.
    const auto runAtPace = [&](double seconds) {
        int ticks = 0;
        for (double end = clock + seconds; clock < end; ++ticks) {
            clock += timer->interval;
            timer->fire();
        }
        return ticks;
    };
    // Two seconds let the docking and the fast sampling after it run out, so the follower reaches
    // its quiet interval.
    runAtPace(2);
    ASSERT_DOUBLE_EQ(timer->interval, WindowFollower::quietTickInterval);
    EXPECT_LE(runAtPace(1), 5) << "a still host is not sampled 30 times a second";
    const ScreenRect docked = panel.frame();

    entry(7).bounds->x += 40;
    // The bounds change before the notice goes out, because the follower may look at the list as
    // soon as it is told.
    harness.windowList.changed();
    EXPECT_DOUBLE_EQ(timer->interval, WindowFollower::tickInterval) << "the notice wakes it at once";
    clock += timer->interval;
    timer->fire();
    EXPECT_TRUE(follower.isHostMoving(clock));
    EXPECT_GT(panel.frame().x, docked.x) << "the panel sets off after the host in the first tick";
    runAtPace(1);
    EXPECT_TRUE(sameRect(panel.frame(), ScreenRect {docked.x + 40, docked.y, docked.width, docked.height}));
    EXPECT_DOUBLE_EQ(timer->interval, WindowFollower::quietTickInterval);

    // What the list does not tell of is still seen at the next quiet tick.
    entry(7).bounds->y += 30;
    // One quiet interval is the longest that an unannounced move goes unseen here.
    clock += timer->interval;
    timer->fire();
    EXPECT_TRUE(follower.isHostMoving(clock));
    EXPECT_DOUBLE_EQ(timer->interval, WindowFollower::tickInterval);
}

TEST_F(WindowFollowerTest, OnlyForegroundFadesOutBehindAThirdApplicationAndBackForOurOwn)
{
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    make();
    run(0.5);
    ASSERT_TRUE(*model->onlyForeground);
    ASSERT_EQ(model->agent->bundleIdentifier, "xterm");
    // Opened so that the fade has something to close.
    model->showingOpacity = true;

    bringToFront(editorPid);
    // The fade is about half done after 0.11 s and over by 0.26 s. Presentation and mouse input
    // are already off in the middle of it, but the window leaves the screen when the alpha has
    // come down to 0.
    run(0.11);
    EXPECT_NEAR(panel.alphaValue(), 0.5, 0.1);
    EXPECT_FALSE(*model->isPresented);
    EXPECT_TRUE(panel.ignoresMouseEvents());
    EXPECT_FALSE(*model->showingOpacity);
    EXPECT_TRUE(panel.isOnScreen()) << "still fading";
    run(0.15);
    EXPECT_EQ(panel.alphaValue(), 0);
    EXPECT_FALSE(panel.isOnScreen());
    // Ordered out once, not again on each tick that finds it hidden.
    EXPECT_EQ(panel.outOrders, 1);

    // Opening our own menu makes this program frontmost.
    bringToFront(ownPid);
    // This program in front counts like the host's application. Otherwise using the panel's own
    // menu would fade out the panel it belongs to.
    run(0.3);
    EXPECT_EQ(panel.alphaValue(), 1);
    EXPECT_TRUE(panel.isOnScreen());
    EXPECT_FALSE(panel.ignoresMouseEvents());
    EXPECT_TRUE(*model->isPresented);
}

TEST_F(WindowFollowerTest, WithNoHostThePanelShowsOnlyWhileThisProgramIsFrontmost)
{
    make();
    model->onlyForeground = false;
    // Lifting the foreground limit is not enough: with no host and another application in front
    // the panel stays hidden.
    bringToFront(editorPid);
    run(0.5);
    EXPECT_FALSE(*model->isPresented);
    EXPECT_EQ(panel.alphaValue(), 0);
    bringToFront(ownPid);
    run(0.5);
    EXPECT_TRUE(*model->isPresented);
    EXPECT_EQ(panel.alphaValue(), 1);
    EXPECT_TRUE(panel.isOnScreen()) << "with no host to sit above, it comes up in front";
    // Raised once on appearing and then left alone for the remaining ticks.
    EXPECT_EQ(panel.frontOrders, 1);
}

TEST_F(WindowFollowerTest, AHostFillingItsScreenPutsThePanelOnTheFloatingLevel)
{
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    make();
    model->onlyForeground = false;
    run(0.5);
    EXPECT_EQ(panel.level(), WindowLevel::normal);

    // Full screen within 2 points on every side.
    entry(7).bounds = ScreenRect {1, 2, 1438, 897};
    // The host is 1 point short at the left, right and top and 2 at the bottom. Sitting just above
    // it gives way to the floating level and an order to the front.
    run(0.5);
    EXPECT_EQ(panel.level(), WindowLevel::floating);
    EXPECT_GE(panel.frontOrders, 1);
    EXPECT_TRUE(panel.isOnScreen());

    model->onlyForeground = true;
    run(0.5);
    EXPECT_EQ(panel.level(), WindowLevel::floating);
}

TEST_F(WindowFollowerTest, AttachmentLabelsNameTheApplicationAndWindowAndNumberTwins)
{
    window(1, terminalPid, "build", hostFrame);
    window(2, terminalPid, "build", hostFrame);
    window(3, codexPid, "Main", hostFrame);
    window(4, codexPid, "Other", hostFrame, false);
    window(5, antigravityPid, "", hostFrame, false);
    window(6, otherTerminalPid, "XTerm", hostFrame);
    // Windows with the same application and title get a counter, and a title that is empty or
    // repeats the application's name is dropped. Windows on screen come first, so 6 precedes 5.
    // Both 4 and 5 are off screen, yet just 5 is listed: Codex has window 3 on screen, while
    // Antigravity has no other window.
    const std::vector<AttachmentTarget> expected {
        {1, "XTerm — build (1)"}, {2, "XTerm — build (2)"}, {3, "Codex — Main"}, {6, "XTerm"}, {5, "Antigravity"},
    };
    EXPECT_EQ(make().attachmentTargets(), expected);
}

TEST_F(WindowFollowerTest, ADropNearAHostDocksThereAndADropAwayStopsFollowing)
{
    struct Case
    {
        double gap;
        bool docks;
    };
    for (const Case test : {Case {20, true}, Case {40, false}}) {
        SCOPED_TRACE(test.gap);
        FollowerRig fixture;
        fixture.window(7, terminalPid, "claude", hostFrame);
        fixture.window(8, codexPid, "Main", {800, 500, 500, 300});
        auto& follower = fixture.make();
        follower.beginManualDrag();
        fixture.run(0.2);
        const int changes = fixture.harness.changes;
        // A gap of 20 leaves the drop 10 points from the docked place at x = 710. A gap of 40
        // leaves it 30 away, beyond the snap distance of 26. The closest place at window 8, below
        // it at {800, 190}, is 60 points or more to the side in both cases.
        const ScreenRect dropped {hostFrame.maxX() + test.gap, 200, 280, 300};
        fixture.panel.applyManagedFrame(dropped);
        follower.endManualDrag();
        auto& defaults = fixture.harness.defaults;
        EXPECT_EQ(*fixture.model->followsWindow, test.docks);
        EXPECT_EQ(defaults.boolean("followsWindow"), test.docks);
        if (test.docks) {
            // The drop at y 200 gives (200 − 100) / (500 − 300) = 0.5.
            EXPECT_EQ(follower.dock(), (WindowDock {DockEdge::right, 0.5, std::nullopt}));
            EXPECT_EQ(fixture.panel.frame(), (ScreenRect {710, 200, 280, 300}));
            EXPECT_EQ(follower.windowID(), 7u);
            EXPECT_EQ(defaults.string("dockEdge"), "right");
            EXPECT_EQ(defaults.number("dockAlignment"), 0.5);
            // A drop sets a plain alignment, with no held top edge.
            EXPECT_FALSE(defaults.has("dockTopAlignment"));
            EXPECT_EQ(defaults.string("panelOrigin"), "{710, 200}");
        } else {
            EXPECT_EQ(fixture.panel.frame(), dropped);
            // Without a dock the dropped place is still saved, next to followsWindow as false.
            EXPECT_EQ(defaults.string("panelOrigin"), "{740, 200}");
        }
        EXPECT_GT(fixture.harness.changes, changes) << "the shell refreshes its menu";
    }
}

TEST_F(WindowFollowerTest, WhileDraggingThePanelStaysWhereTheHandlePutsIt)
{
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    auto& follower = make();
    run(0.5);
    follower.beginManualDrag();
    panel.applyManagedFrame({1000, 400, 280, 300});
    // Forgets the placement made by the test itself, so that whatever turns up afterwards comes
    // from the follower.
    panel.applied.clear();
    // The host moves 50 points, enough to pull the panel along if it were not being dragged.
    entry(7).bounds = ScreenRect {150, 100, 600, 500};
    run(0.5);
    EXPECT_TRUE(panel.applied.empty());
    follower.refreshSize();
    EXPECT_TRUE(panel.applied.empty()) << "no sizing while dragging";
}

TEST_F(WindowFollowerTest, RefreshSizeIgnoresHalfAPointAndKeepsTheTopOnLargerChanges)
{
    window(7, terminalPid, "claude", hostFrame);
    bringToFront(terminalPid);
    auto& follower = make();
    run(0.5);
    const ScreenRect docked = panel.frame();
    panel.applied.clear();

    // The panel is 300 high, and a difference of exactly half a point is still ignored.
    panel.contentHeight = 300.5;
    follower.refreshSize();
    EXPECT_TRUE(panel.applied.empty());

    panel.contentHeight = 340;
    follower.refreshSize();
    ASSERT_FALSE(panel.applied.empty());
    // The top stays at 430, so the bottom goes from 130 down to 90. The held alignment is (430 −
    // 100) / 500 = 0.66, and it is saved along with the dock.
    EXPECT_TRUE(sameRect(panel.frame(), {docked.x, docked.maxY() - 340, 280, 340}));
    const double top = (docked.maxY() - hostFrame.y) / hostFrame.height;
    ASSERT_TRUE(follower.dock().topAlignment);
    EXPECT_DOUBLE_EQ(*follower.dock().topAlignment, top);
    EXPECT_EQ(harness.defaults.number("dockTopAlignment"), top);
}

TEST_F(WindowFollowerTest, AttachBindsTheChosenWindowAndActivatesItsApplication)
{
    window(7, terminalPid, "claude", hostFrame);
    window(8, codexPid, "Main", {800, 200, 500, 400});
    bringToFront(terminalPid);
    auto& follower = make();
    run(0.5);
    // Both are switched off first, so it has to be attach that turns them on again.
    model->followsWindow = false;
    model->showPanel = false;

    follower.attach(99);
    EXPECT_TRUE(activation.activated.empty()) << "an unknown number does nothing";

    follower.attach(8);
    EXPECT_EQ(follower.windowID(), 8u);
    EXPECT_TRUE(*model->showPanel && *model->followsWindow);
    EXPECT_EQ(harness.defaults.boolean("followsWindow"), true);
    EXPECT_EQ(activation.activated, std::vector<std::int32_t> {codexPid});
    // On the right the panel would end at 1300 + 10 + 280 = 1590, past the screen's 1440.
    EXPECT_EQ(panel.frame().x, 800 - 10 - 280) << "placed at once; no room on the right, so on the left";
    // Once its application really is in front, half a second of sampling must leave both the
    // binding and the place as attach set them.
    bringToFront(codexPid);
    run(0.5);
    EXPECT_EQ(follower.windowID(), 8u);
    EXPECT_EQ(panel.frame().x, 800 - 10 - 280);
}

// Chosen in the menu, a window off screen: its application is asked to show it, and the first
// window of that application that comes on screen within 3 s is the one followed.
TEST_F(WindowFollowerTest, APendingAttachmentTakesTheWindowThatAppearsWithinThreeSeconds)
{
    for (const double appearsAfter : {1.0, 3.5}) {
        SCOPED_TRACE("appears after " + std::to_string(appearsAfter) + " s");
        FollowerRig fixture;
        fixture.window(7, terminalPid, "claude", hostFrame);
        fixture.window(8, codexPid, "Main", {800, 200, 500, 400}, false);
        fixture.bringToFront(terminalPid);
        auto& follower = fixture.make();
        int changes = 0;
        fixture.model->onChange = [&] { ++changes; };
        fixture.run(0.5);
        // The editor is put in front without an announcement. It has no window that could be a
        // host, so the binding can move to window 12 just through the pending attachment.
        fixture.harness.workspace.frontmost = fixture.harness.workspace.runningApplication(editorPid);
        follower.attach(8);
        EXPECT_EQ(follower.windowID(), 8u);
        EXPECT_DOUBLE_EQ(fixture.timer->interval, 1.0 / 60) << "checked every tenth of a second";
        const int attached = changes;

        fixture.run(appearsAfter);
        // A new number, not 8 coming on screen: any eligible window of the same application
        // fulfils the request.
        fixture.window(12, codexPid, "Main", {700, 150, 600, 450});
        // Long enough for several of the checks made each tenth of a second.
        fixture.run(0.3);
        // 1.0 s lies inside the limit and 3.5 s outside. The late window leaves the binding at 8
        // and sends no further change notice.
        const bool inTime = appearsAfter < WindowFollower::attachmentTime;
        EXPECT_EQ(follower.windowID(), inTime ? 12u : 8u);
        EXPECT_EQ(changes, inTime ? attached + 1 : attached);
        // By now the pending attachment is over in both cases, fulfilled or expired, and the
        // interval is back at 1/30 s.
        fixture.run(3);
        EXPECT_DOUBLE_EQ(fixture.timer->interval, 1.0 / 30) << "no check once it ended";
    }
}

TEST_F(WindowFollowerTest, ADesktopChangeLooksAgainAtOnceAndAQuarterSecondLater)
{
    window(7, terminalPid, "claude", hostFrame);
    harness.workspace.frontmost = harness.workspace.runningApplication(editorPid);
    auto& follower = make();
    run(0.1);
    // No activation is sent and no tick runs before the check, so the desktop change alone has to
    // bring the new bundle.
    harness.workspace.frontmost = harness.workspace.runningApplication(terminalPid);
    activation.desktopChanges.send();
    EXPECT_EQ(follower.foregroundBundle(), "xterm");
    // Changed once more before the repeat is due, so that the second look has a different answer
    // to find. Just the queue advances, not the timer.
    harness.workspace.frontmost = harness.workspace.runningApplication(codexPid);
    harness.mainQueue.advance(WindowFollower::spaceChangeRepeat);
    EXPECT_EQ(follower.foregroundBundle(), "com.openai.codex");

    // The repeat that is still due when the follower goes does nothing: under the sanitizers one
    // that reached the follower would be a use after free. The timer went with the follower, so it
    // is not looked at afterwards.
    activation.desktopChanges.send();
    // The local reference hides the member of the same name, hence the explicit this. The
    // reference dangles from here on and must not be used.
    this->follower.reset();
    timer = nullptr;
    harness.mainQueue.advance(WindowFollower::spaceChangeRepeat);
}

} // namespace
} // namespace orvane
