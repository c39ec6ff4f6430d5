#include "platform/x11/X11Compositor.h"

#include <cstdlib>

namespace orvane {

X11Compositor::X11Compositor(X11Connection& connection)
    : connection(connection)
    , selection(connection.atom("_NET_WM_CM_S" + std::to_string(connection.screenNumber())))
    , blurRegion(connection.atom("_KDE_NET_WM_BLUR_BEHIND_REGION"))
{
}

bool X11Compositor::running() const
{
    xcb_connection_t* xcb = connection.connection();
    auto* reply = xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, selection), nullptr);
    if (reply == nullptr) {
        return false;
    }
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void X11Compositor::requestBlurBehind(std::uint64_t window)
{
    xcb_change_property(connection.connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), blurRegion,
                        XCB_ATOM_CARDINAL, 32, 0, nullptr);
    connection.flush();
}

} // namespace orvane
