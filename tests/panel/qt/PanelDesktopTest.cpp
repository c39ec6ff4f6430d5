// The panel on a real X11 desktop: Xvfb, openbox, optionally picom, real xterm windows as hosts and
// xdotool as the user's hands.
#include "host/TerminalApplications.h"
#include "model/MeterModelHarness.h"
#include "panel/WindowDock.h"
#include "panel/WindowFollower.h"
#include "panel/qt/DragHost.h"
#include "panel/qt/GlassBackdropView.h"
#include "panel/qt/GlassPanel.h"
#include "panel/qt/PanelBackdrop.h"
#include "panel/qt/PanelDragHandle.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/QtX11Desktop.h"
#include "support/desktop/DesktopFollower.h"
#include "support/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace orvane {
namespace {

using testing::DesktopSession;

constexpr int screenHeight = 800;
constexpr int contentHeight = 300;

class PlainContent final : public QWidget
{
public:
    explicit PlainContent(GlassPanel& panel)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The views' drag handle over the top 40 points, as over the meter's header.
        auto* handle = new PanelDragHandle;
        handle->setFixedHeight(40);
        handle->setTarget(panel.dragTarget());
        layout->addWidget(handle);
        layout->addStretch();
        backdrop = new GlassBackdropView(this);
        // Below the default: the desktop shows through where a compositor runs, although picom
        // does not blur.
        backdrop->setDensity(0.45);
        backdrop->lower();
    }
    QSize sizeHint() const override { return {280, contentHeight}; }

protected:
    void resizeEvent(QResizeEvent*) override { backdrop->setGeometry(rect()); }

private:
    GlassBackdropView* backdrop;
};

struct XGeometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;
};

class PanelDesktopTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        session = std::make_unique<DesktopSession>(DesktopSession::Options {.compositor = GetParam()});
        session->enter();
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        session->run({"xsetroot", "-solid", "#2f5f9f"});
        // A second terminal application: xterm under another name, which the workspace knows as "st".
        const auto bin = session->home() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file("/usr/bin/xterm", bin / "st");
        otherTerminal = (bin / "st").native();

        application = std::make_unique<QApplication>(argc, argv.data());
        desktop = QtX11Desktop::open(processes, TerminalApplications::applicationIDs);
        ASSERT_NE(desktop, nullptr);
        probe = X11Connection::open();
    }

    void TearDown() override
    {
        follower.reset();
        delete panel;
        probe.reset();
        desktop.reset();
        application.reset();
        session.reset();
    }

    // The window the program titled so; the list may add the job in front of a terminal.
    std::optional<WindowInfo> window(const std::string& title) const
    {
        for (auto& entry : desktop->windowList().windows(false)) {
            if (entry.name == title || entry.name.value_or("").starts_with(title + " — ")) {
                return entry;
            }
        }
        return std::nullopt;
    }

    WindowInfo startTerminal(const std::string& program, const std::string& title, const std::string& geometry)
    {
        session->start({program, "-T", title, "-geometry", geometry});
        EXPECT_TRUE(waitUntil([&] { return window(title) && window(title)->onScreen == true; }, 10))
            << title << " never appeared";
        return window(title).value_or(WindowInfo {});
    }

    // Runs Qt's loop until the condition holds.
    static bool waitUntil(const std::function<bool()>& condition, double seconds = 5)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > seconds * 1000) {
                return false;
            }
            // A loop that sleeps, as the application's does: Qt sends its queued X requests then.
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    // Runs a program of the session while Qt's loop goes on, so our windows answer the input.
    void runWhilePumping(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted());
        waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20);
    }

    void xdotool(const QStringList& arguments) { runWhilePumping(QStringLiteral("xdotool"), arguments); }

    // Presses on the panel's drag strip and moves the panel's top left corner to (x, y), in X's
    // coordinates. The pointer rests on the strip first, as a hand would.
    void dragStrip(const XGeometry& from, int x, int y)
    {
        xdotool({"mousemove", QString::number(from.x + 140), QString::number(from.y + 20), "sleep", "0.1"});
        // Moves relative to wherever the pointer rests, so the panel travels exactly to (x, y).
        const auto location = session->run({"xdotool", "getmouselocation", "--shell"}).output;
        const auto coordinate = [&](const std::string& label) {
            return std::atoi(location.c_str() + location.find(label) + label.size());
        };
        const int pointerX = coordinate("X=");
        const int pointerY = coordinate("Y=");
        const XGeometry panelNow = panelGeometry();
        xdotool({"mousedown", "1", "mousemove", QString::number(pointerX + 10), QString::number(pointerY + 10), "sleep",
                 "0.05", "mousemove", QString::number(pointerX + x - panelNow.x),
                 QString::number(pointerY + y - panelNow.y), "sleep", "0.2", "mouseup", "1"});
    }

    void makePanel()
    {
        panel = new GlassPanel(&desktop->ordering(), &desktop->compositor());
        auto* host = new DragHost(new PlainContent(*panel));
        panel->setContentView(host);
        auto services = testing::desktopFollowerServices(*desktop, processes, harness.defaults, harness.mainQueue);
        model = harness.make();
        follower = std::make_unique<WindowFollower>(*panel, *model, std::move(services));
        panel->onDragStart = [this] { follower->beginManualDrag(); };
        panel->onDragEnd = [this] { follower->endManualDrag(); };
        follower->refreshSize();
    }

    XGeometry panelGeometry() const
    {
        const auto described = session->run({"xwininfo", "-id", std::to_string(panel->winId())}).output;
        const auto value = [&](const std::string& label) {
            const auto at = described.find(label);
            return at == std::string::npos ? 0 : std::atoi(described.c_str() + at + label.size());
        };
        return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:"),
                described.find("IsViewable") != std::string::npos};
    }

    // Where the follower must put the panel beside a host, in X's own coordinates.
    XGeometry dockBeside(const WindowInfo& host, WindowDock dock) const
    {
        const auto visible = desktop->screens().screens().front().visibleFrame;
        const ScreenRect area {visible.x + 8, visible.y + 8, visible.width - 16, visible.height - 16};
        const ScreenRect frame = dock.visibleFrame(*host.bounds, {280, contentHeight}, area);
        // The follower puts origins on whole pixels, counted from the bottom.
        const int x = static_cast<int>(std::lround(frame.x));
        const int bottom = static_cast<int>(std::lround(frame.y));
        return {x, screenHeight - bottom - contentHeight, 280, contentHeight, true};
    }

    bool panelAt(const XGeometry& wanted) const
    {
        const XGeometry now = panelGeometry();
        return now.mapped && now.x == wanted.x && now.y == wanted.y && now.width == wanted.width
            && now.height == wanted.height;
    }

    // The root's children, top of the stack first.
    std::vector<std::uint32_t> stacking() const
    {
        xcb_connection_t* xcb = probe->connection();
        auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, probe->root()), nullptr);
        if (tree == nullptr) {
            return {};
        }
        const xcb_window_t* children = xcb_query_tree_children(tree);
        std::vector<std::uint32_t> order(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        std::reverse(order.begin(), order.end());
        return order;
    }

    // Whether our panel is above the window's frame.
    bool panelAbove(std::uint32_t window) const
    {
        const auto order = stacking();
        const auto panelAt = std::find(order.begin(), order.end(), static_cast<std::uint32_t>(panel->winId()));
        const auto frameAt = std::find(order.begin(), order.end(), probe->topLevel(window).value_or(0));
        return panelAt != order.end() && frameAt != order.end() && panelAt < frameAt;
    }

    // Directly above the host's frame in the stacking order.
    bool panelJustAbove(std::uint32_t host) const
    {
        const auto order = stacking();
        const auto at = std::find(order.begin(), order.end(), static_cast<std::uint32_t>(panel->winId()));
        return at != order.end() && at + 1 != order.end() && *(at + 1) == probe->topLevel(host);
    }

    QImage screenshot(const std::string& name) const
    {
        const auto file = session->home() / (name + ".png");
        session->run({"import", "-window", "root", file.native()});
        QImage image(QString::fromStdString(file.native()));
        if (const char* folder = std::getenv("ORVANE_SCREENSHOT_DIR")) {
            image.save(
                QDir(folder).filePath(QString::fromStdString((GetParam() ? "picom-" : "plain-") + name + ".png")));
        }
        return image;
    }

    int argc = 1;
    std::string name = "orvane-desktop-test";
    std::vector<char*> argv {name.data(), nullptr};
    std::unique_ptr<DesktopSession> session;
    std::string otherTerminal;
    std::unique_ptr<QApplication> application;
    LinuxWorkspace processes;
    std::unique_ptr<QtX11Desktop> desktop;
    // Our own eyes on the stacking order.
    std::unique_ptr<X11Connection> probe;
    testing::MeterModelHarness harness;
    std::shared_ptr<MeterModel> model;
    GlassPanel* panel = nullptr;
    std::unique_ptr<WindowFollower> follower;
};

TEST_P(PanelDesktopTest, DocksFollowsStacksSnapsAndFades)
{
    const WindowInfo other = startTerminal(otherTerminal, "notes", "80x24+760+330");
    const WindowInfo host = startTerminal("xterm", "Claude Code — build", "80x24+60+120");
    makePanel();
    // Not limited to the foreground, a following panel sits on the normal level, just above its host.
    model->onlyForeground = false;

    // Docked right at 0.15 beside the host's frame.
    ASSERT_TRUE(waitUntil([&] {
        return panelAt(dockBeside(host, {DockEdge::right, 0.15}));
    })) << "panel at "
        << panelGeometry().x << "," << panelGeometry().y << " " << panelGeometry().width << "x"
        << panelGeometry().height << ", wanted " << dockBeside(host, {DockEdge::right, 0.15}).x << ","
        << dockBeside(host, {DockEdge::right, 0.15}).y << " beside " << host.bounds->x << "," << host.bounds->y << " "
        << host.bounds->width << "x" << host.bounds->height;
    EXPECT_EQ(follower->windowID(), host.number);
    EXPECT_EQ(panelGeometry().x, static_cast<int>(host.bounds->maxX()) + 10);
    EXPECT_TRUE(model->attachedHost->title.starts_with("Claude Code — build — "))
        << model->attachedHost->title << ": the shell in front ends the terminal's title";
    ASSERT_TRUE(waitUntil([&] { return panelJustAbove(host.number); }));

    // Translucent corners with a compositor, a masked opaque panel without one: the corner shows
    // the desktop behind, as the gap beside the panel does.
    {
        ASSERT_TRUE(waitUntil([&] { return panel->alphaValue() == 1; })) << "faded in";
        // The compositor paints the last opacity change on its next frame.
        waitUntil([] { return false; }, 0.1);
        const QImage shot = screenshot("docked");
        const XGeometry at = panelGeometry();
        const QRgb gap = shot.pixel(at.x - 4, at.y + 20);
        EXPECT_EQ(shot.pixel(at.x + 1, at.y + 1), gap) << "corner";
        const QRgb inside = shot.pixel(at.x + 140, at.y + 200);
        const QRgb ground = PanelBackdrop::ground(false).rgb();
        EXPECT_NE(inside, gap);
        if (GetParam()) {
            EXPECT_NE(inside, ground) << "the desktop shows through";
        } else {
            EXPECT_EQ(inside, ground) << "opaque, in the look's backdrop colour at every opacity";
        }
    }

    // The host moves; the panel glides after it.
    xdotool({"windowmove", "--sync", QString::number(host.number), "300", "200"});
    const auto moved = window("Claude Code — build").value();
    QElapsedTimer followed;
    followed.start();
    ASSERT_TRUE(waitUntil([&] { return panelAt(dockBeside(moved, {DockEdge::right, 0.15})); }, 5));
    std::cout << "[ measured ] the panel arrived beside the moved host after " << followed.elapsed() << " ms\n";

    // The other terminal is raised over both: the panel stays on the normal level, just above its
    // host and so under the other window.
    xdotool({"windowraise", QString::number(other.number)});
    ASSERT_TRUE(waitUntil([&] { return panelJustAbove(host.number) && !panelAbove(other.number); }));
    screenshot("covered");
    // The host comes forward again, and the panel with it.
    xdotool({"windowactivate", "--sync", QString::number(host.number)});
    ASSERT_TRUE(waitUntil([&] { return panelJustAbove(host.number); }));

    // The user works in the other terminal: the panel goes with it. Dragged off to 15 points from
    // the dock beside that window's left edge, it snaps back there.
    const auto otherNow = window("notes").value();
    xdotool({"windowactivate", "--sync", QString::number(otherNow.number)});
    ASSERT_TRUE(waitUntil([&] { return follower->windowID() == otherNow.number && panelJustAbove(otherNow.number); }));
    const int snapX = static_cast<int>(otherNow.bounds->x) - 280 - 10;
    const int topY = screenHeight - static_cast<int>(otherNow.bounds->maxY());
    ASSERT_TRUE(waitUntil([&] { return panelGeometry().x == snapX; })) << "beside the left edge: no room on the right";
    dragStrip(panelGeometry(), snapX - 15, topY);
    ASSERT_TRUE(waitUntil([&] { return panelGeometry().x == snapX && panelGeometry().y == topY; }))
        << "panel at " << panelGeometry().x << "," << panelGeometry().y;
    EXPECT_EQ(follower->windowID(), otherNow.number);
    EXPECT_TRUE(*model->followsWindow);
    EXPECT_EQ(follower->dock().alignment, 1) << "top edges level";
    screenshot("snapped");

    // Dragged far from every window, it stays where it was dropped and stops following.
    const XGeometry snapped = panelGeometry();
    dragStrip(snapped, 40, 20);
    const bool freed = waitUntil([&] { return !*model->followsWindow; });
    screenshot("dropped");
    ASSERT_TRUE(freed) << "panel at " << panelGeometry().x << "," << panelGeometry().y;
    const XGeometry dropped = panelGeometry();
    EXPECT_EQ(dropped.x, 40);
    EXPECT_EQ(dropped.y, 20);
    EXPECT_TRUE(harness.defaults.has("panelOrigin"));
    xdotool({"windowmove", "--sync", QString::number(otherNow.number), "560", "300"});
    waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(panelGeometry().x, dropped.x) << "no longer following";

    // Limited to the foreground, with a third application in front, the panel fades out and lets
    // clicks through to what is below.
    model->onlyForeground = true;
    session->start({"xmessage", "-geometry", "300x100+100+600", "third"});
    ASSERT_TRUE(waitUntil([&] { return window("xmessage").has_value(); }));
    xdotool({"windowactivate", "--sync", QString::number(window("xmessage")->number)});
    ASSERT_TRUE(waitUntil([&] { return !panelGeometry().mapped; }));
    EXPECT_FALSE(*model->isPresented);
    EXPECT_TRUE(panel->ignoresMouseEvents());
    xdotool({"mousemove", "--sync", QString::number(dropped.x + 140), QString::number(dropped.y + 150)});
    const auto under = session->run({"xdotool", "getmouselocation", "--shell"}).output;
    EXPECT_EQ(under.find("WINDOW=" + std::to_string(panel->winId()) + "\n"), std::string::npos)
        << "the pointer is over what lies below";
    screenshot("faded");
}

// Two windows of one terminal, each its own process; the menu that offers the other is open while it
// is chosen, as the status menu is.
TEST_P(PanelDesktopTest, AttachingFromAMenuDocksBesideTheOtherWindowOfTheSameTerminal)
{
    const WindowInfo back = startTerminal("xterm", "second", "80x24+660+330");
    const WindowInfo front = startTerminal("xterm", "first", "80x24+60+120");
    makePanel();
    ASSERT_TRUE(waitUntil([&] { return follower->windowID() == front.number; }));

    const auto attachFromMenu = [&](const WindowInfo& chosen) {
        QMenu menu;
        menu.addAction("attach");
        menu.popup(QPoint(600, 60));
        EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == &menu; }));
        waitUntil([] { return false; }, 0.2);
        follower->attach(chosen.number);
        menu.close();
        const bool docked = waitUntil([&] {
            return follower->windowID() == chosen.number && panelAt(dockBeside(chosen, {DockEdge::right, 0.15}));
        });
        // Once settled, it stays.
        waitUntil([] { return false; }, 1.5);
        EXPECT_TRUE(docked) << "bound to " << follower->windowID() << ", wanted " << chosen.number;
        EXPECT_EQ(follower->windowID(), chosen.number);
        EXPECT_TRUE(panelAt(dockBeside(chosen, {DockEdge::right, 0.15})));
    };
    attachFromMenu(back);
    attachFromMenu(front);
}

// Our dialogs count as in front while shown, however often they come and go, and not once deleted.
TEST_P(PanelDesktopTest, OurDialogsCountAsInFrontExactlyWhileShown)
{
    EXPECT_FALSE(desktop->ownForegroundOpen());
    auto* dialog = new QDialog;
    for (int round = 0; round < 2; ++round) {
        dialog->show();
        EXPECT_TRUE(desktop->ownForegroundOpen()) << "round " << round;
        dialog->hide();
        EXPECT_FALSE(desktop->ownForegroundOpen()) << "round " << round;
    }
    dialog->show();
    delete dialog;
    EXPECT_FALSE(desktop->ownForegroundOpen());
}

// The screens are kept between reads: a window that reserves a strip of the screen for itself
// makes the work area smaller, and the next read tells so.
TEST_P(PanelDesktopTest, TheScreensTellAWorkAreaChangedSinceTheLastRead)
{
    const WindowInfo strut = startTerminal("xterm", "strut", "80x24+100+100");
    const Screens& screens = desktop->screens();
    const ScreenRect before = screens.screens().front().visibleFrame;
    session->run({"xprop", "-id", std::to_string(strut.number), "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT",
                  "0, 0, 60, 0"});
    EXPECT_TRUE(waitUntil([&] { return screens.screens().front().visibleFrame.height == before.height - 60; }))
        << "work area " << screens.screens().front().visibleFrame.height << " high, was " << before.height;
}

INSTANTIATE_TEST_SUITE_P(Desktop, PanelDesktopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithPicom" : "WithoutCompositor";
                         });

} // namespace
} // namespace orvane
