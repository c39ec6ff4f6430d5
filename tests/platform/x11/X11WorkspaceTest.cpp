/*
 * Runs the workspace and window ordering against a real X display, with xterm windows as the
 * applications and a fake process listing that ties their process ids to bundle identifiers.
 * Subscribers hear of X events when the connection is dispatched, so waits for a notice go through
 * pumpUntil, while waits on plain server state use waitFor. The workspace reads its time from a
 * field of the fixture, which lets a test step past a grace period without sleeping.
 */
#include "platform/x11/X11Workspace.h"

#include "fakes/FakeWorkspace.h"
#include "platform/x11/X11WindowList.h"
#include "platform/x11/X11WindowOrdering.h"
#include "support/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace orvane {
namespace {

using testing::DesktopSession;

class X11WorkspaceTest : public ::testing::Test
{
protected:
    X11WorkspaceTest()
        : connection(X11Connection::open(session.display()))
        , workspace(*connection, processes, [this] { return clock; })
        , list(*connection)
    {
    }

    // Starts an xterm and names it as an application of the fake process listing.
    std::uint32_t xterm(const std::string& title, const std::string& bundle)
    {
        // Both windows get the same position and size, so they overlap and their stacking order
        // matters. The title is the key by which the window is found below, so it must be unique
        // within a test.
        const pid_t child = session.start({"xterm", "-T", title, "-geometry", "60x20+100+100"});
        // Entries are kept in start order, so front() is the first terminal of a test.
        processes.applications.push_back({child, bundle, title, std::nullopt, {}});
        std::uint32_t number = 0;
        // Zero stands for "not found yet" and is also what the caller gets after a timeout, along
        // with a recorded failure.
        EXPECT_TRUE(DesktopSession::waitFor([&] {
            for (const auto& window : list.windows(true)) {
                if (window.name == title) {
                    number = window.number;
                }
            }
            return number != 0;
        }));
        return number;
    }

    xcb_window_t activeWindow()
    {
        // Asks the server directly instead of the workspace. A missing property leaves the initial
        // value, so it reads as no active window.
        xcb_window_t active = XCB_WINDOW_NONE;
        auto& ewmh = connection->ewmh();
        xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, 0), &active, nullptr);
        return active;
    }

    // Runs our connection's events until the condition holds.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return DesktopSession::waitFor([&] {
            connection->dispatch();
            return condition();
        });
    }

    // The order of the fields matters: the session provides the display that the connection opens,
    // and the connection, the listing and the clock must exist before the workspace that is built
    // on them.
    DesktopSession session;
    testing::FakeWorkspace processes;
    std::unique_ptr<X11Connection> connection;
    double clock = 100;
    X11Workspace workspace;
    X11WindowList list;
};

TEST_F(X11WorkspaceTest, FrontmostFollowsTheActiveWindowAndActivationIsNoticed)
{
    const auto terminal = xterm("terminal", "xterm");
    xterm("editor", "editor");
    std::vector<std::string> noticed;
    const auto subscription = workspace.subscribeActivation([&](const std::optional<RunningApplication>& application) {
        noticed.push_back(application ? application->bundleIdentifier : "none");
    });
    // Waits for the state and the notice together, because the front application is still empty
    // until the first window becomes active.
    ASSERT_TRUE(pumpUntil([&] {
        const auto front = workspace.frontmostApplication();
        return front && front->bundleIdentifier == "editor" && !noticed.empty() && noticed.back() == "editor";
    })) << "the window started last is active";
    // Drops the notices from start-up, so that what follows can only come from the activation.
    noticed.clear();

    workspace.activate(processes.applications.front().processID);
    ASSERT_TRUE(pumpUntil([&] { return !noticed.empty() && noticed.back() == "xterm"; }));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "xterm");
    // Raising is seen separately from the activation notice and may come later, so this polls too.
    EXPECT_TRUE(DesktopSession::waitFor([&] { return list.windows(true).front().number == terminal; }))
        << "activation raises the window too";
    EXPECT_EQ(std::count(noticed.begin(), noticed.end(), "none"), 0) << "the zero between two windows is not announced";
}

// Openbox writes zero between two windows; for a moment that keeps the application before it.
TEST_F(X11WorkspaceTest, AMomentaryZeroActiveWindowKeepsTheFrontmostApplication)
{
    const auto terminal = xterm("terminal", "xterm");
    // Without an active terminal first there would be no application for the zero to keep.
    ASSERT_TRUE(pumpUntil([&] { return activeWindow() == terminal; }));
    int notices = 0;
    const auto subscription
        = workspace.subscribeActivation([&](const std::optional<RunningApplication>&) { ++notices; });

    const xcb_window_t none = XCB_WINDOW_NONE;
    // Writes the property from this client, so the zero appears without another window taking
    // over.
    xcb_change_property(connection->connection(), XCB_PROP_MODE_REPLACE, connection->root(),
                        connection->ewmh()._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 32, 1, &none);
    connection->flush();
    ASSERT_TRUE(pumpUntil([&] { return activeWindow() == XCB_WINDOW_NONE; }));
    // The reply that showed the zero can arrive together with its change event, after pumpUntil
    // last dispatched. This round makes sure the workspace has handled the event before the
    // checks.
    connection->dispatch();
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "xterm");
    EXPECT_EQ(notices, 0);

    // Nothing is dispatched after the clock moves, so the end of the grace period has to be
    // noticed by the query itself.
    clock += X11Workspace::zeroActiveGrace + 0.01;
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt) << "a zero that lasts means no active window";
}

TEST_F(X11WorkspaceTest, OwnMenusMakeThisProgramFrontmostAndDesktopChangesAreNoticed)
{
    xterm("terminal", "xterm");
    // The program's own process needs a listing entry for its bundle identifier to be found.
    processes.applications.push_back({getpid(), "orvane", "orvane", std::nullopt, {}});
    bool menuOpen = false;
    workspace.setOwnForeground([&] { return menuOpen; });
    std::vector<std::string> noticed;
    const auto activation = workspace.subscribeActivation([&](const std::optional<RunningApplication>& application) {
        noticed.push_back(application ? application->bundleIdentifier : "none");
    });
    int desktopChanges = 0;
    const auto desktop = workspace.subscribeDesktopChange([&] { ++desktopChanges; });

    // The flag is set before the call because the workspace learns the new state through the
    // callback. No event is dispatched in between, so the single notice comes from the call
    // itself.
    menuOpen = true;
    workspace.ownForegroundChanged();
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "orvane");
    EXPECT_EQ(noticed, std::vector<std::string> {"orvane"});

    // Desktops count from zero, so this is the second one. The change is made by another client
    // and reaches us as an event.
    session.run({"xdotool", "set_desktop", "1"});
    EXPECT_TRUE(pumpUntil([&] { return desktopChanges > 0; }));
}

TEST_F(X11WorkspaceTest, StackingNoticesLeaveOurOwnRestackingOut)
{
    const auto host = xterm("host", "xterm");
    xterm("other", "other");
    X11WindowOrdering ordering(*connection);
    int changes = 0;
    const auto subscription = ordering.subscribeStackingChange([&] { ++changes; });
    // The window manager settles the new windows first.
    ASSERT_TRUE(DesktopSession::waitFor([&] {
        // The inner wait has a condition that never holds and so serves as a pause of 0.2 seconds.
        // The windows count as settled once a whole pause brings no further change.
        const int before = changes;
        DesktopSession::waitFor([] { return false; }, 0.2);
        connection->dispatch();
        return changes == before;
    }));
    changes = 0;

    xcb_connection_t* xcb = connection->connection();
    const xcb_window_t panel = xcb_generate_id(xcb);
    // Override redirect keeps the window manager from framing the panel, so it stays a direct
    // child of the root and shows up in the tree below.
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, panel, connection->root(), 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    ordering.placeAbove(panel, host);
    xcb_map_window(xcb, panel);
    // The panel is placed both before and after mapping, and neither restacking may be announced.
    ordering.placeAbove(panel, host);
    connection->flush();

    // The panel sits directly above the host's frame, below the other window.
    auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, connection->root()), nullptr);
    ASSERT_NE(tree, nullptr);
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // The children live inside the reply, so they are copied before it is freed. The server lists
    // them from bottom to top.
    const std::vector<xcb_window_t> stack(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    const auto panelAt = std::find(stack.begin(), stack.end(), panel);
    ASSERT_NE(panelAt, stack.end());
    // Guards the step back to the element before the panel, which is the window directly beneath
    // it.
    ASSERT_NE(panelAt, stack.begin());
    EXPECT_EQ(*(panelAt - 1), connection->topLevel(host).value());
    // The tree query was a round trip, so the events of the earlier requests have been sent by now
    // and would be counted here.
    connection->dispatch();
    EXPECT_EQ(changes, 0);

    session.run({"xdotool", "windowactivate", "--sync", std::to_string(host)});
    EXPECT_TRUE(pumpUntil([&] { return changes > 0; })) << "raising the host is a stacking change";
}

} // namespace
} // namespace orvane
