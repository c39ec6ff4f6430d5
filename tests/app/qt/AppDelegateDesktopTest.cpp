// The real program on a desktop of its own (Xvfb, openbox, trayer as the tray host), used as a new
// user would: the tray icon clicked, the panel right-clicked and hovered, menu rows chosen with the
// keyboard. What is on screen is read back from the X server: which of the program's windows are
// mapped, where, and in which stacking order.
#include "platform/x11/X11Connection.h"
#include "support/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

using testing::DesktopSession;

constexpr int panelWidth = 280;

// One mapped window of the program, in root coordinates.
struct Shown
{
    xcb_window_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isPanel() const { return width == panelWidth && height > 100; }
};

class AppDelegateDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = std::make_unique<DesktopSession>(DesktopSession::Options {.tray = true});
        probe = X11Connection::open(session->display());
        ASSERT_NE(probe, nullptr);
        settings(R"("interfaceLanguage": "en")");
    }

    // The program's settings file, written before it starts.
    void settings(const std::string& entries) const
    {
        const auto folder = session->home() / ".config/orvane";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "defaults.json") << "{" << entries << "}";
    }

    void startProgram()
    {
        session->start({ORVANE_PROGRAM});
        ASSERT_TRUE(DesktopSession::waitFor([&] { return trayIcon().has_value(); }, 15)) << "no tray icon";
    }

    // Another application, not an agent host, in front.
    xcb_window_t startOther(const std::string& text, int x)
    {
        session->start({"xmessage", "-title", text, "-geometry", "300x100+" + std::to_string(x) + "+600", text});
        xcb_window_t found = 0;
        EXPECT_TRUE(DesktopSession::waitFor([&] { return (found = named(text)) != 0; }, 10)) << text;
        return found;
    }

    xcb_window_t startTerminal(const std::string& title)
    {
        session->start({"xterm", "-T", title, "-geometry", "80x24+60+80", "-e", "sleep", "600"});
        xcb_window_t found = 0;
        EXPECT_TRUE(DesktopSession::waitFor([&] { return (found = named(title)) != 0; }, 10)) << title;
        return found;
    }

    // The first visible window with that exact name, as xdotool finds it.
    xcb_window_t named(const std::string& name) const
    {
        const auto found = session->run({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"});
        return static_cast<xcb_window_t>(std::strtoul(found.output.c_str(), nullptr, 10));
    }

    void activate(xcb_window_t window) const
    {
        session->run({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    }

    void xdotool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        session->run(command);
    }

    void click(int x, int y, int button) const
    {
        // Not --sync: that waits for a move, and there is none when the pointer is there already.
        xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.05", "click", std::to_string(button)});
    }

    std::optional<Shown> trayIcon() const
    {
        const auto found = session->run({"xdotool", "search", "--onlyvisible", "--class", "^orvane$"});
        std::istringstream ids(found.output);
        for (unsigned long id = 0; ids >> id;) {
            const Shown window = placed(static_cast<xcb_window_t>(id));
            if (window.width > 0 && window.width <= 48 && window.height <= 48) {
                return window;
            }
        }
        return std::nullopt;
    }

    void clickTrayIcon(int button) const
    {
        const auto icon = trayIcon().value_or(Shown {});
        click(icon.x + icon.width / 2, icon.y + icon.height / 2, button);
    }

    Shown placed(xcb_window_t window) const
    {
        xcb_connection_t* xcb = probe->connection();
        Shown shown {window};
        auto* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(xcb, xcb_translate_coordinates(xcb, window, probe->root(), 0, 0),
                                                       nullptr);
        if (geometry != nullptr && origin != nullptr) {
            shown = {window, origin->dst_x, origin->dst_y, geometry->width, geometry->height};
        }
        std::free(geometry);
        std::free(origin);
        return shown;
    }

    // The program's mapped top-level windows, top of the stack first.
    std::vector<Shown> shown() const
    {
        xcb_connection_t* xcb = probe->connection();
        std::vector<Shown> result;
        auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, probe->root()), nullptr);
        if (tree == nullptr) {
            return result;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int index = xcb_query_tree_children_length(tree) - 1; index >= 0; --index) {
            if (mapped(children[index]) && ours(children[index])) {
                result.push_back(placed(children[index]));
            }
        }
        std::free(tree);
        return result;
    }

    bool mapped(xcb_window_t window) const
    {
        xcb_connection_t* xcb = probe->connection();
        auto* attributes = xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    bool ours(xcb_window_t window) const
    {
        xcb_connection_t* xcb = probe->connection();
        auto* reply = xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
        const std::string value = reply != nullptr
            ? std::string(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply))
            : std::string();
        std::free(reply);
        return value.starts_with(std::string("orvane\0", 7));
    }

    std::optional<Shown> panel() const
    {
        for (const Shown& window : shown()) {
            if (window.isPanel()) {
                return window;
            }
        }
        return std::nullopt;
    }

    // Every mapped window of ours other than the panel: menus, popups, tool tips.
    std::vector<Shown> popups() const
    {
        auto windows = shown();
        std::erase_if(windows, [](const Shown& window) { return window.isPanel(); });
        return windows;
    }

    // The panel is mapped, a window of ours besides it is, and every such window is above it.
    bool popupOverPanel() const
    {
        const auto windows = shown();
        const auto at = std::find_if(windows.begin(), windows.end(), [](const Shown& w) { return w.isPanel(); });
        return at != windows.end() && at != windows.begin()
            && std::none_of(at + 1, windows.end(), [](const Shown& w) { return !w.isPanel(); });
    }

    std::string describe() const
    {
        std::ostringstream text;
        for (const Shown& window : shown()) {
            text << std::hex << window.id << std::dec << " " << window.width << "x" << window.height << "+" << window.x
                 << "+" << window.y << "; ";
        }
        return text.str();
    }

    // The condition holds now and still after `seconds`.
    static bool holds(const std::function<bool()>& condition, double seconds)
    {
        if (!condition()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return condition();
    }

    // Chooses the row that many enabled rows up from the bottom of the tray menu.
    void chooseFromBottom(int rows) const
    {
        clickTrayIcon(1);
        ASSERT_TRUE(DesktopSession::waitFor([&] { return !popups().empty(); })) << "the tray menu did not open";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<std::string> keys {"key"};
        keys.insert(keys.end(), static_cast<std::size_t>(rows), "Up");
        xdotool(keys);
        xdotool({"key", "Return"});
        ASSERT_TRUE(DesktopSession::waitFor([&] { return popups().empty(); })) << "the tray menu stayed open";
    }

    std::unique_ptr<DesktopSession> session;
    std::unique_ptr<X11Connection> probe;
};

// Rows counted from the bottom of the tray menu, among those that can be chosen.
constexpr int opacityRow = 4;
constexpr int peakSpeedRow = 3;

// "Foreground only" hides the panel while another application is in front; opening the menu shows
// it (the program counts as in front), and that must not close the menu, which stays over it.
TEST_F(AppDelegateDesktopTest, TheTrayMenuOpensOverThePanelThatForegroundOnlyHid)
{
    startProgram();
    activate(startOther("third", 100));
    ASSERT_TRUE(DesktopSession::waitFor([&] { return !panel(); })) << describe();
    for (const int button : {1, 3}) {
        SCOPED_TRACE("button " + std::to_string(button));
        clickTrayIcon(button);
        ASSERT_TRUE(DesktopSession::waitFor([&] { return panel() && !popups().empty(); })) << describe();
        EXPECT_TRUE(holds([&] { return popupOverPanel(); }, 0.6)) << describe();
        xdotool({"key", "Escape"});
        EXPECT_TRUE(DesktopSession::waitFor([&] { return popups().empty() && !panel(); })) << describe();
    }
}

// With the host in front the panel floats above every window; its context menu, its day picker and
// its tool tips come over it all the same.
TEST_F(AppDelegateDesktopTest, ThePanelsMenuDayPickerAndToolTipsStayOverIt)
{
    const xcb_window_t host = startTerminal("claude one");
    startProgram();
    activate(host);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return panel() && panel()->x > 500; }, 10)) << describe();
    const Shown docked = *panel();

    click(docked.x + docked.width / 2, docked.y + docked.height / 2, 3);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return !popups().empty(); })) << "no context menu";
    EXPECT_TRUE(holds([&] { return popupOverPanel(); }, 0.3)) << describe();
    xdotool({"key", "Escape"});
    ASSERT_TRUE(DesktopSession::waitFor([&] { return popups().empty(); }));

    // The two day buttons sit in the lower half, left; a press elsewhere there opens nothing.
    bool opened = false;
    for (int up = 20; up < docked.height / 2 && !opened; up += 6) {
        click(docked.x + 40, docked.y + docked.height - up, 1);
        opened = DesktopSession::waitFor([&] { return !popups().empty(); }, 0.5);
    }
    ASSERT_TRUE(opened) << "no day picker";
    EXPECT_TRUE(holds([&] { return popupOverPanel(); }, 0.3)) << describe();
    xdotool({"key", "Escape"});
    ASSERT_TRUE(DesktopSession::waitFor([&] { return popups().empty(); }));

    // The speed card's tool tip, though the panel is never the active window. A busy machine can
    // let the hover pass before the tip's delay ends: the pointer rests again, a few times.
    bool tipShown = false;
    for (int rest = 0; rest < 5 && !tipShown; ++rest) {
        const int x = docked.x + docked.width / 2 + rest * 2;
        xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(docked.y + 90)});
        xdotool({"mousemove", "--sync", std::to_string(x + 2), std::to_string(docked.y + 92)});
        tipShown = DesktopSession::waitFor([&] { return !popups().empty(); }, 3);
    }
    ASSERT_TRUE(tipShown) << "no tool tip";
    EXPECT_TRUE(holds([&] { return popupOverPanel(); }, 0.3)) << describe();
}

// Launching and "Opacity…" bring the program itself to the front, so the panel shows (with its
// opacity row) while another application was in front, until another window comes forward.
TEST_F(AppDelegateDesktopTest, LaunchAndOpacityBringTheProgramToTheFront)
{
    const xcb_window_t third = startOther("third", 100);
    activate(third);
    startProgram();
    EXPECT_TRUE(DesktopSession::waitFor([&] { return panel().has_value(); }, 10)) << "not shown at launch";
    EXPECT_TRUE(holds([&] { return panel().has_value(); }, 1)) << "hidden again";

    const xcb_window_t second = startOther("second", 500);
    activate(second);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return !panel(); })) << describe();
    chooseFromBottom(opacityRow);
    EXPECT_TRUE(holds([&] { return panel().has_value(); }, 1)) << "Opacity… left the panel hidden";

    activate(third);
    EXPECT_TRUE(DesktopSession::waitFor([&] { return !panel(); })) << "another window came forward";
}

// Not limited to the foreground and with no host: opening the menu shows the panel.
TEST_F(AppDelegateDesktopTest, OpeningTheMenuShowsAPanelWithoutHost)
{
    settings(R"("interfaceLanguage": "en", "onlyForeground": false)");
    startProgram();
    activate(startOther("third", 100));
    ASSERT_TRUE(DesktopSession::waitFor([&] { return !panel(); })) << describe();
    clickTrayIcon(1);
    EXPECT_TRUE(DesktopSession::waitFor([&] { return panel() && popupOverPanel(); })) << describe();
}

// "Show today's peak speed" re-measures the panel both ways; grown again after it was hidden and
// shown, all of it takes the pointer.
TEST_F(AppDelegateDesktopTest, ThePeakRowResizesThePanelAndItsInputRegion)
{
    const xcb_window_t host = startTerminal("claude one");
    startProgram();
    activate(host);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return panel() && panel()->x > 500; }, 10)) << describe();
    const int withPeak = panel()->height;

    chooseFromBottom(peakSpeedRow);
    EXPECT_TRUE(DesktopSession::waitFor([&] { return panel() && panel()->height < withPeak - 20; }))
        << "height " << withPeak << " unchanged: " << describe();

    const xcb_window_t third = startOther("third", 100);
    activate(third);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return !panel(); })) << describe();
    activate(host);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return panel().has_value(); })) << describe();

    chooseFromBottom(peakSpeedRow);
    ASSERT_TRUE(DesktopSession::waitFor([&] { return panel() && panel()->height == withPeak; })) << describe();
    const Shown grown = *panel();
    xdotool({"mousemove", "--sync", std::to_string(grown.x + 140), std::to_string(grown.y + grown.height - 12)});
    const auto under = session->run({"xdotool", "getmouselocation", "--shell"}).output;
    EXPECT_NE(under.find("WINDOW=" + std::to_string(grown.id) + "\n"), std::string::npos)
        << "the grown part lets the pointer through: " << under;
}

} // namespace
} // namespace orvane
