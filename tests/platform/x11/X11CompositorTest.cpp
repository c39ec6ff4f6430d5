#include "platform/x11/X11Compositor.h"

#include "support/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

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
    compositor.addChangeHandler([&] { ++told; });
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

} // namespace
} // namespace orvane
