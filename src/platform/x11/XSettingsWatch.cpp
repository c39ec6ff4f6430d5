/*
 * Follows the settings a daemon publishes on an X11 display and reports when their parsed content
 * changes. The constructor connects, watches the root window and the selection's owner, and takes
 * a first reading. From then on `dispatch()` drains the queued events, which mark the property as
 * rewritten or make `followOwner()` look up the owner again, and a single reading afterwards goes
 * through `update()`. The owner window links these steps: events are compared with it and `read()`
 * fetches from it.
 */
#include "platform/x11/XSettingsWatch.h"

#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>

namespace orvane {
namespace {

// Settings properties are a few kilobytes; anything far larger is not a settings daemon's.
constexpr std::uint32_t maximumPropertyWords = 256 * 1024;

} // namespace

// Either early return leaves `root` at 0, which `connected()` reads as never reached. The first
// reading is stored without calling `changed`.
XSettingsWatch::XSettingsWatch(const std::string& display, std::function<void()> changed)
    : changed(std::move(changed))
{
    int screenNumber = 0;
    connection = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name picks the screen: ":0.1" yields number 1, so the iterator advances once and
    // the selection below is "_XSETTINGS_S1".
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return;
    }
    root = screens.data->root;
    selection = atom("_XSETTINGS_S" + std::to_string(screenNumber));
    property = atom("_XSETTINGS_SETTINGS");
    manager = atom("MANAGER");
    // A daemon that starts later announces itself on the root window.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    followOwner();
    current = read();
}

XSettingsWatch::~XSettingsWatch()
{
    xcb_disconnect(connection);
}

bool XSettingsWatch::connected() const
{
    return xcb_connection_has_error(connection) == 0 && root != 0;
}

int XSettingsWatch::fileDescriptor() const
{
    return xcb_get_file_descriptor(connection);
}

void XSettingsWatch::dispatch()
{
    bool reread = false;
    while (auto* event = xcb_poll_for_event(connection)) {
        const XcbReply<xcb_generic_event_t> held(event);
        // The top bit marks events sent by another client, as MANAGER announcements are; unmasked,
        // they would match no case.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notice = reinterpret_cast<xcb_property_notify_event_t*>(event);
            reread = reread || (notice->window == owner && notice->atom == property);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner) {
                followOwner();
                reread = true;
            }
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // Managers of other selections announce themselves with the same message type, so the
            // second data word must name the selection followed here.
            if (message->type == manager && message->format == 32 && message->data.data32[1] == selection) {
                followOwner();
                reread = true;
            }
            break;
        }
        default:
            break;
        }
    }
    // A lost connection withdraws the last settings instead of leaving them to look current.
    if (!connected()) {
        update(std::nullopt);
    } else if (reread) {
        update(read());
    }
}

// Waits for the server's answer. The 0 asks it to create a missing atom, so the names can be
// compared before a daemon has used them.
std::uint32_t XSettingsWatch::atom(const std::string& name) const
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
}

// Under a server grab the owner cannot go away between asking for it and watching it.
void XSettingsWatch::followOwner()
{
    xcb_grab_server(connection);
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    owner = reply ? reply->owner : xcb_window_t {XCB_WINDOW_NONE};
    if (owner != XCB_WINDOW_NONE) {
        const std::uint32_t ownerEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, owner, XCB_CW_EVENT_MASK, &ownerEvents);
    }
    xcb_ungrab_server(connection);
    // Requests wait in xcb's buffer until flushed; an ungrab left there would keep the server
    // closed to other clients.
    xcb_flush(connection);
}

std::optional<XSettings> XSettingsWatch::read() const
{
    if (owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, owner, property, property, 0, maximumPropertyWords), nullptr));
    // A property above 262144 words (1 MiB) leaves bytes behind and is refused rather than parsed
    // in part. A missing property has format 0 and fails here too.
    if (!reply || reply->format != 8 || reply->bytes_after != 0) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return XSettings::parse(
        std::string_view(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))));
}

void XSettingsWatch::update(std::optional<XSettings> settings)
{
    if (settings == current) {
        return;
    }
    // Stored before the callback, so that `settings()` already returns the new value inside it.
    current = std::move(settings);
    changed();
}

} // namespace orvane
