/*
 * Answers whether a compositor runs and whether it blurs by asking the X server on each call, and
 * writes the window properties that ask for blur or shadow. No compositor state is cached. Events
 * of the connection pass through `noticed`, which picks out a new selection owner or a change of
 * the root's blur property and tells the subscribers. That notice carries no values, so a receiver
 * has to ask again.
 */
#include "platform/x11/X11Compositor.h"

#include "platform/x11/XcbReply.h"

#include <xcb/xfixes.h>

namespace orvane {
namespace {

// XFixes must be told the version we speak before its first request.
std::uint8_t selectionEventBase(xcb_connection_t* xcb)
{
    // This reply belongs to xcb's own cache and must not be freed, unlike the version reply below.
    // Extension events are numbered from 64 up, so 0 is free to mean that XFixes is absent.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(xcb, &xcb_xfixes_id);
    if (extension == nullptr || extension->present == 0) {
        return 0;
    }
    const XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(xcb, xcb_xfixes_query_version(xcb, 5, 0), nullptr));
    return version ? extension->first_event : 0;
}

} // namespace

// On screen 0 the selection is `_NET_WM_CM_S0`. The listener captures `this` and is not removed
// again, so this object must live as long as the connection dispatches events.
X11Compositor::X11Compositor(X11Connection& connection)
    : connection(connection)
    , selection(connection.atom("_NET_WM_CM_S" + std::to_string(connection.screenNumber())))
    , blurRegion(connection.atom("_KDE_NET_WM_BLUR_BEHIND_REGION"))
    , shadowProperty(connection.atom("_COMPTON_SHADOW"))
    , selectionEvents(selectionEventBase(connection.connection()))
{
    if (selectionEvents != 0) {
        xcb_xfixes_select_selection_input(connection.connection(), connection.root(), selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        connection.flush();
    }
    // The root's property changes come to every listener of the connection already.
    connection.addListener([this](const xcb_generic_event_t& event) { noticed(event); });
}

bool X11Compositor::running() const
{
    xcb_connection_t* xcb = connection.connection();
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool X11Compositor::blursBehind() const
{
    // A property on the root window outlasts the client that set it, so without this test a
    // compositor that has quit could still seem to blur.
    if (!running()) {
        return false;
    }
    xcb_connection_t* xcb = connection.connection();
    // A length of 0 fetches no data: the reply's type alone tells whether the property exists,
    // even when it is empty.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, connection.root(), blurRegion, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

void X11Compositor::requestBlurBehind(std::uint64_t window)
{
    xcb_change_property(connection.connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), blurRegion,
                        XCB_ATOM_CARDINAL, 32, 0, nullptr);
    connection.flush();
}

void X11Compositor::setShadow(std::uint64_t window, bool shadow)
{
    if (shadowProperty == XCB_ATOM_NONE) {
        return;
    }
    const std::uint32_t value = shadow ? 1 : 0;
    xcb_change_property(connection.connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        shadowProperty, XCB_ATOM_CARDINAL, 32, 1, &value);
    connection.flush();
}

NoticeSubscription X11Compositor::subscribeChange(std::function<void()> receiver)
{
    return changes.subscribe(std::move(receiver));
}

void X11Compositor::noticed(const xcb_generic_event_t& event)
{
    // The top bit marks events that another client sent with SendEvent; without it the number is
    // the plain event type.
    const std::uint8_t type = event.response_type & 0x7f;
    bool changed = false;
    // Errors arrive here with type 0, and the XFixes selection event has offset 0. Without the
    // first test an error would be read as a selection event when XFixes is absent.
    if (selectionEvents != 0 && type == selectionEvents + XCB_XFIXES_SELECTION_NOTIFY) {
        changed = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event).selection == selection;
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        changed = property.window == connection.root() && property.atom == blurRegion;
    }
    if (changed) {
        changes.send();
    }
}

} // namespace orvane
