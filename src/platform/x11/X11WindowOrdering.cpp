#include "platform/x11/X11WindowOrdering.h"

namespace orvane {

X11WindowOrdering::X11WindowOrdering(X11Connection& connection)
    : connection(connection)
{
    connection.addListener([this](const xcb_generic_event_t& event) { handle(event); });
}

void X11WindowOrdering::placeAbove(std::uint64_t window, std::uint32_t host)
{
    const auto own = static_cast<xcb_window_t>(window);
    ownWindows.insert(own);
    const auto frame = connection.topLevel(host);
    if (!frame) {
        return;
    }
    const std::uint32_t values[] = {*frame, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection.connection(), own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    connection.flush();
}

void X11WindowOrdering::bringToFront(std::uint64_t window)
{
    const auto own = static_cast<xcb_window_t>(window);
    ownWindows.insert(own);
    const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection.connection(), own, XCB_CONFIG_WINDOW_STACK_MODE, values);
    connection.flush();
}

NoticeSubscription X11WindowOrdering::subscribeStackingChange(std::function<void()> receiver)
{
    return stackingChanges.subscribe(std::move(receiver));
}

void X11WindowOrdering::handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (notify.event == connection.root() && !ownWindows.contains(notify.window)) {
            stackingChanges.send();
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (notify.event == connection.root() && !ownWindows.contains(notify.window)) {
            stackingChanges.send();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window == connection.root() && notify.atom == connection.ewmh()._NET_CLIENT_LIST_STACKING) {
            stackingChanges.send();
        }
        break;
    }
    default:
        break;
    }
}

} // namespace orvane
