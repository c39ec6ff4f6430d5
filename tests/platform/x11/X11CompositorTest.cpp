#include "platform/x11/X11Compositor.h"

#include "support/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace orvane {
namespace {

using testing::DesktopSession;

// picom starting and stopping on a desktop of the test's own, told through our connection; blur on
// request is what a compositor announces on the root window, as KWin's blur effect does.
TEST(X11CompositorTest, TellsWhenACompositorStartsOrStopsAndWhetherItBlurs)
{
    DesktopSession session;
    const auto connection = X11Connection::open(session.display());
    ASSERT_NE(connection, nullptr);
    X11Compositor compositor(*connection);
    int told = 0;
    const auto subscription = compositor.subscribeChange([&] { ++told; });
    const auto toldWhile = [&](const std::function<bool()>& condition) {
        return DesktopSession::waitFor([&] {
            connection->dispatch();
            return told > 0 && condition();
        });
    };
    EXPECT_FALSE(compositor.running());
    EXPECT_FALSE(compositor.blursBehind());

    const pid_t picom = session.start({"picom", "--backend", "xrender", "--config", "/dev/null"});
    ASSERT_TRUE(toldWhile([&] { return compositor.running(); })) << "picom started";
    EXPECT_FALSE(compositor.blursBehind()) << "picom does not say that it blurs";

    told = 0;
    const xcb_atom_t announcement = connection->atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
    xcb_change_property(connection->connection(), XCB_PROP_MODE_REPLACE, connection->root(), announcement, announcement,
                        32, 0, nullptr);
    connection->flush();
    ASSERT_TRUE(toldWhile([&] { return compositor.blursBehind(); })) << "blur announced";

    told = 0;
    kill(picom, SIGTERM);
    waitpid(picom, nullptr, 0);
    ASSERT_TRUE(toldWhile([&] { return !compositor.running(); })) << "picom stopped";
    EXPECT_FALSE(compositor.blursBehind()) << "no blur without a compositor";

    // Events of other kinds and other properties tell nothing.
    told = 0;
    xcb_change_property(connection->connection(), XCB_PROP_MODE_REPLACE, connection->root(),
                        connection->atom("ORVANE_TEST"), XCB_ATOM_CARDINAL, 32, 0, nullptr);
    connection->flush();
    DesktopSession::waitFor([] { return false; }, 0.2);
    connection->dispatch();
    EXPECT_EQ(told, 0);
}

// The shadow goes to the window through our connection, while the window was made on another one
// (Qt's): _COMPTON_SHADOW, a CARDINAL of 1 or 0, is what picom reads.
TEST(X11CompositorTest, SetsTheShadowPropertyOfAWindowOfAnotherConnection)
{
    DesktopSession session;
    const auto connection = X11Connection::open(session.display());
    const auto owner = X11Connection::open(session.display());
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(owner, nullptr);
    X11Compositor compositor(*connection);
    xcb_connection_t* xcb = owner->connection();
    const xcb_window_t window = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, owner->root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));

    // Read once the server has carried out what our connection sent.
    const auto shadow = [&]() -> std::optional<std::uint32_t> {
        xcb_connection_t* ours = connection->connection();
        std::free(xcb_get_input_focus_reply(ours, xcb_get_input_focus(ours), nullptr));
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                xcb, xcb_get_property(xcb, 0, window, owner->atom("_COMPTON_SHADOW"), XCB_ATOM_CARDINAL, 0, 1),
                nullptr),
            &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
            return std::nullopt;
        }
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    };
    EXPECT_EQ(shadow(), std::nullopt);
    compositor.setShadow(window, true);
    EXPECT_EQ(shadow(), 1u);
    compositor.setShadow(window, false);
    EXPECT_EQ(shadow(), 0u);
}

} // namespace
} // namespace orvane
