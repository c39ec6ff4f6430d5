/*
 * Runs X11WindowList against real windows under openbox on a private X server. Most windows are
 * xterms started as separate processes and changed through xdotool, so their changes reach the
 * list only by way of the X server; a few are made on the test's own connection to control their
 * properties and numbers. Tests poll the list until a change shows, because the server, the window
 * manager and the clients all work asynchronously. They cover order, frames, owners, hidden
 * windows, change notices, cached entries and terminal titles. Subscribers hear of changes only
 * when the connection is dispatched.
 */
#include "platform/x11/X11WindowList.h"

#include "fakes/FakeWorkspace.h"
#include "host/TerminalApplications.h"
#include "support/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace orvane {
namespace {

using testing::DesktopSession;

// Returns a copy of the first match, so the entry stays valid after a temporary list is gone.
std::optional<WindowInfo> named(const std::vector<WindowInfo>& windows, const std::string& title)
{
    const auto found
        = std::find_if(windows.begin(), windows.end(), [&](const WindowInfo& window) { return window.name == title; });
    return found == windows.end() ? std::nullopt : std::optional(*found);
}

// Matches the way xprop prints window numbers, lower-case with no padding, so the text can be
// searched for in its output. The longest result, "0x" with eight digits and the terminator, takes
// 11 of the 16 bytes.
std::string hex(xcb_window_t window)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// Two xterms on a desktop with openbox and a dock; our own connection lists them.
class X11WindowListTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared: the connection needs the session's display
    // and the list needs the connection. Keep that order in the class, as it also makes the list
    // go first on destruction.
    X11WindowListTest()
        : session(DesktopSession::Options {.tray = true})
        , connection(X11Connection::open(session.display()))
        , list(*connection)
    {
    }

    // Returns once the list itself shows the title on screen, so a test may look the window up
    // straight away. The process number serves to check ownership.
    pid_t xterm(const std::string& title, const std::string& geometry)
    {
        const pid_t child = session.start({"xterm", "-T", title, "-geometry", geometry});
        EXPECT_TRUE(DesktopSession::waitFor([&] { return named(list.windows(true), title).has_value(); }))
            << title << " never appeared";
        return child;
    }

    // Sets WM_NAME only and leaves the request in the connection's buffer; the caller has to
    // flush.
    void retitle(xcb_window_t window, const std::string& title)
    {
        xcb_change_property(connection->connection(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, static_cast<std::uint32_t>(title.size()), title.data());
    }

    // Searches hidden windows too, since some callers ask after a window was minimised or moved
    // away. A missing title throws and so fails the test. The number is decimal, a form that both
    // xdotool and std::stoul accept.
    std::string windowID(const std::string& title)
    {
        return std::to_string(named(list.windows(false), title).value().number);
    }

    DesktopSession session;
    std::unique_ptr<X11Connection> connection;
    X11WindowList list;
};

TEST_F(X11WindowListTest, ListsClientsFrontToBackWithTheirFramesAndOwners)
{
    const pid_t first = xterm("Claude Code — build", "80x24+100+120");
    const pid_t second = xterm("notes", "60x20+700+300");

    // openbox raises a new window a moment after it shows in the list; on a busy machine the list
    // can be read in between.
    DesktopSession::waitFor([&] {
        const auto listed = list.windows(true);
        return !listed.empty() && listed[0].name == "notes";
    });
    // The wait above is not asserted on; if "notes" never came to the front, the order checks here
    // report it.
    const auto windows = list.windows(true);
    ASSERT_EQ(windows.size(), 2u) << "the tray's dock window is not listed";
    EXPECT_EQ(windows[0].name, "notes");
    EXPECT_EQ(windows[1].name, "Claude Code — build");
    EXPECT_EQ(windows[0].ownerProcessID, second);
    EXPECT_EQ(windows[1].ownerProcessID, first);
    EXPECT_EQ(windows[1].layer, 0);

    // The bounds are the window manager's frame around the client, y flipped against the 800 pixel
    // screen.
    const auto frame = connection->topLevel(windows[1].number).value();
    ASSERT_NE(frame, windows[1].number) << "openbox reparents its clients into frames";
    // xwininfo measures the frame independently of the code under test.
    const auto described = session.run({"xwininfo", "-id", std::to_string(frame)}).output;
    // Reads the number after a label; atof skips the blanks between them and stops at the end of
    // the number.
    const auto value
        = [&](const std::string& label) { return std::atof(described.c_str() + described.find(label) + label.size()); };
    const double height = value("Height:");
    // The y value is the distance from the bottom of the screen to the frame's lower edge: a frame
    // at 100 from the top and 340 high gives 800 - (100 + 340) = 360.
    EXPECT_EQ(windows[1].bounds,
              (ScreenRect {value("Absolute upper-left X:"), 800 - (value("Absolute upper-left Y:") + height),
                           value("Width:"), height}))
        << described;
    EXPECT_EQ(list.window(windows[1].number), windows[1]);

    // Activating the rear window raises it, so the list must follow a change of stacking order
    // without any window opening or closing.
    session.run({"xdotool", "windowactivate", "--sync", windowID("Claude Code — build")});
    ASSERT_TRUE(DesktopSession::waitFor([&] { return list.windows(true).front().name == "Claude Code — build"; }));
}

TEST_F(X11WindowListTest, HiddenAndOtherDesktopWindowsAreListedOffScreen)
{
    xterm("minimised", "40x10+50+50");
    xterm("elsewhere", "40x10+400+50");
    xterm("kept above", "40x10+800+50");

    session.run({"xdotool", "windowminimize", "--sync", windowID("minimised")});
    // Desktops count from zero, so 1 is the second one, which is not being shown.
    session.run({"xdotool", "set_desktop_for_window", windowID("elsewhere"), "1"});
    auto& ewmh = connection->ewmh();
    // Window state is changed by asking the window manager with a message, not by writing the
    // property, and the request stays buffered until the flush.
    xcb_ewmh_request_change_wm_state(&ewmh, 0, std::stoul(windowID("kept above")), XCB_EWMH_WM_STATE_ADD,
                                     ewmh._NET_WM_STATE_ABOVE, 0, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    connection->flush();

    ASSERT_TRUE(DesktopSession::waitFor([&] {
        const auto all = list.windows(false);
        // The count is tested first: the lookups after it are dereferenced unchecked and rely on
        // all three windows being listed.
        return all.size() == 3 && !named(all, "minimised")->onScreen.value()
            && !named(all, "elsewhere")->onScreen.value() && named(all, "kept above")->layer > 0;
    }));
    const auto onScreen = list.windows(true);
    ASSERT_EQ(onScreen.size(), 1u);
    EXPECT_EQ(onScreen.front().name, "kept above");
    EXPECT_EQ(onScreen.front().layer, X11WindowList::aboveLayer);
    // Looking up a single window works for hidden ones as well.
    EXPECT_EQ(list.window(std::stoul(windowID("minimised")))->onScreen, false);
    EXPECT_EQ(list.window(0x7fffff), std::nullopt) << "no such window";
}

// Between reads the list keeps what it read and asks again only for the windows that changed.
TEST_F(X11WindowListTest, ChangesBetweenReadsShowAtTheNextRead)
{
    xterm("first", "40x10+50+50");
    xterm("second", "40x10+400+50");
    const auto before = list.windows(true);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(list.windows(true), before) << "nothing changed";

    session.run({"xdotool", "set_window", "--name", "renamed", windowID("first")});
    session.run({"xdotool", "windowmove", "--sync", windowID("second"), "600", "300"});
    ASSERT_TRUE(DesktopSession::waitFor([&] {
        return named(list.windows(true), "renamed").has_value()
            && named(list.windows(true), "second")->bounds->x == 600;
    })) << "the title and the move both reach the list";
    // The new title must not disturb the geometry remembered for the same window.
    EXPECT_EQ(named(list.windows(true), "renamed")->bounds, named(before, "first")->bounds);
}

TEST_F(X11WindowListTest, TellsOfAMoveOrATitleAndNothingOfAStillDesktop)
{
    xterm("first", "40x10+50+50");
    int notices = 0;
    const auto subscription = list.subscribeChange([&] { ++notices; });
    ASSERT_TRUE(subscription.has_value());
    // Waits five times 50 ms, a quarter of a second in all, and dispatches after each pause so
    // that late events are counted before the caller looks at or resets the total.
    const auto settle = [&] {
        for (int round = 0; round < 5; ++round) {
            usleep(50'000);
            connection->dispatch();
        }
    };
    // The first read and settling use up events left over from opening the window. The second read
    // then has to cause no notice of its own; otherwise a subscriber that reads the list whenever
    // it is told would keep itself going without end.
    list.windows(true);
    settle();
    notices = 0;
    list.windows(true);
    settle();
    EXPECT_EQ(notices, 0) << "reading a still desktop tells nothing";

    session.run({"xdotool", "windowmove", "--sync", windowID("first"), "300", "200"});
    EXPECT_TRUE(DesktopSession::waitFor([&] {
        connection->dispatch();
        return notices > 0;
    })) << "a move is told";
    // Lets the remaining events of the move drain, so they cannot pass for the title change that
    // follows.
    settle();
    notices = 0;
    session.run({"xdotool", "set_window", "--name", "renamed", windowID("first")});
    EXPECT_TRUE(DesktopSession::waitFor([&] {
        connection->dispatch();
        return notices > 0;
    })) << "a new title is told";
}

// A window without _NET_WM_PID (many old X programs) is still owned by the client that made it.
TEST_F(X11WindowListTest, OwnerFallsBackToTheXResourceClient)
{
    xcb_connection_t* xcb = connection->connection();
    const xcb_window_t window = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, connection->root(), 10, 10, 500, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string title = "plain window";
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_map_window(xcb, window);
    connection->flush();

    ASSERT_TRUE(DesktopSession::waitFor([&] { return named(list.windows(true), title).has_value(); }));
    const auto entry = named(list.windows(true), title).value();
    // The window was created on this test's connection, so the client the server names is this
    // very process.
    EXPECT_EQ(entry.ownerProcessID, getpid());
    EXPECT_EQ(entry.name, title) << "WM_NAME stands in for a missing _NET_WM_NAME";
}

// A window destroyed between two reads whose number the server gives to the next new window: the
// new one is watched and described afresh, so its later changes show.
TEST_F(X11WindowListTest, AReusedNumberIsANewWindow)
{
    xcb_connection_t* xcb = connection->connection();
    // The number is generated once and used by both calls of open, which X permits as soon as the
    // first window is destroyed.
    const xcb_window_t window = xcb_generate_id(xcb);
    const auto open = [&](const std::string& title) {
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, connection->root(), 10, 10, 500, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        retitle(window, title);
        xcb_map_window(xcb, window);
        connection->flush();
    };
    open("first");
    ASSERT_TRUE(DesktopSession::waitFor([&] { return named(list.windows(true), "first").has_value(); }));

    // Destroy and create travel on one connection, so the server handles them in this order, and
    // the list is not read in between.
    xcb_destroy_window(xcb, window);
    open("second");
    // Managed anew before the list is read again.
    ASSERT_TRUE(DesktopSession::waitFor([&] {
        // Asking through xprop keeps the wait from reading the list, which would spoil the case
        // being tested.
        return session.run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).output.find(hex(window))
            != std::string::npos;
    }));
    ASSERT_TRUE(DesktopSession::waitFor([&] { return named(list.windows(true), "second").has_value(); }));

    // This change can show only if the list watches the second window; being subscribed to the
    // destroyed one is of no use.
    retitle(window, "third");
    connection->flush();
    EXPECT_TRUE(DesktopSession::waitFor([&] { return named(list.windows(true), "third").has_value(); }))
        << "the new window's changes reach the list";
}

// A terminal's title ends in the job in front of it; other windows keep theirs.
TEST_F(X11WindowListTest, TerminalTitlesEndInTheirForegroundJob)
{
    const auto script = session.home() / "claude";
    // The temporary stream closes at the end of the statement, so the script is complete and no
    // longer open for writing when it is run. Its escape sequence sets the terminal's title, and
    // the long sleep keeps it as the foreground job. The process is really python3, so "claude"
    // has to come from the script's name.
    std::ofstream(script) << "#!/usr/bin/env python3\n"
                             "import sys, time\n"
                             "sys.stdout.write('\\033]0;Fix the parser\\007')\n"
                             "sys.stdout.flush()\n"
                             "time.sleep(600)\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const pid_t terminal = session.start({"xterm", "-T", "starting", "-e", script.native()});
    testing::FakeWorkspace processes;
    // Only this terminal is made known to the workspace; the "notes" xterm below is left out on
    // purpose, as the counter-example.
    processes.applications = {{terminal, "XTerm", "XTerm", std::nullopt, {}}};
    TerminalJobs jobs(processes, TerminalApplications::applicationIDs, "/proc", [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    });
    // A second list on the same connection, this one with the job lookup. It holds a pointer to
    // jobs, which is declared earlier and so outlives it.
    X11WindowList titled(*connection, &jobs);
    const auto plain = xterm("notes", "40x10+400+50");

    EXPECT_TRUE(DesktopSession::waitFor([&] {
        return named(titled.windows(true), "Fix the parser — claude").has_value();
    })) << "the script is named for the agent it stands for";
    const auto listed = titled.windows(true);
    // Found by owner and not by title, because the title is what is being checked.
    const auto notes = std::find_if(listed.begin(), listed.end(),
                                    [&](const WindowInfo& info) { return info.ownerProcessID == plain; });
    ASSERT_NE(notes, listed.end());
    EXPECT_EQ(notes->name, "notes") << "a terminal the workspace does not know as one keeps its title";
}

} // namespace
} // namespace orvane
