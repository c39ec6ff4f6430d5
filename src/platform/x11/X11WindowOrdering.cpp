/*
 * Turns stacking wishes into ConfigureWindow requests and X events into a single kind of notice
 * that carries no details. The placing methods record their window in ownWindows before they send
 * a request, and handle() consults that set when the resulting events arrive. Other windows are
 * resolved through topLevel() first, because a sibling in a request must share the same parent.
 */
#include "platform/x11/X11WindowOrdering.h"

#include <algorithm>
#include <cstdlib>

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
    // The values must follow the order of the mask bits, sibling before stack mode.
    const std::uint32_t values[] = {*frame, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection.connection(), own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    // xcb buffers requests, so without a flush the restacking could wait for some later call.
    connection.flush();
}

void X11WindowOrdering::bringToFront(std::uint64_t window)
{
    const auto own = static_cast<xcb_window_t>(window);
    ownWindows.insert(own);
    // With no sibling given, the server puts the window on top of the whole stack.
    const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection.connection(), own, XCB_CONFIG_WINDOW_STACK_MODE, values);
    connection.flush();
}

void X11WindowOrdering::keepUnder(std::uint64_t window, const std::vector<std::uint64_t>& over)
{
    if (over.empty()) {
        return;
    }
    const auto own = static_cast<xcb_window_t>(window);
    ownWindows.insert(own);
    std::vector<xcb_window_t> tops;
    for (const std::uint64_t other : over) {
        // A dialog is stacked by its frame.
        if (const auto top = connection.topLevel(static_cast<xcb_window_t>(other))) {
            tops.push_back(*top);
        }
    }
    xcb_connection_t* xcb = connection.connection();
    auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, connection.root()), nullptr);
    if (tree == nullptr) {
        return;
    }
    // Bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree);
    const xcb_window_t* lowest
        = std::find_if(children, end, [&](xcb_window_t child) { return std::ranges::count(tops, child) > 0; });
    const xcb_window_t* ours = std::find(children, end, own);
    // Only a window above the lowest of the others is moved. With children 5, 8, 9 and others 5
    // and 8, window 9 goes below 5; window 5 under 8 and 9 causes no request.
    if (lowest != end && ours != end && ours > lowest) {
        const std::uint32_t values[] = {*lowest, XCB_STACK_MODE_BELOW};
        xcb_configure_window(xcb, own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        connection.flush();
    }
    // The children array lies inside the reply, so the pointers into it end here.
    std::free(tree);
}

NoticeSubscription X11WindowOrdering::subscribeStackingChange(std::function<void()> receiver)
{
    return stackingChanges.subscribe(std::move(receiver));
}

void X11WindowOrdering::handle(const xcb_generic_event_t& event)
{
    // The top bit marks events sent by another client; masking it treats them like the server's
    // own.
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
