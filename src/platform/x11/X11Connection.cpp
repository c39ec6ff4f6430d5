/*
 * Runs a separate X connection whose events pass through two stages. `observe` shows an event to
 * the observers as soon as it is read and queues it in `unread`; `handOut` later gives the queued
 * events to the listeners in the order they came. `readEvents` stops after the first stage, so
 * code in the middle of its work can bring caches up to date without setting off listeners, while
 * the dispatch methods run both. The remaining methods turn X windows and pixels into screen
 * points, frames and process ids, and leave a result empty when the server has no answer.
 */
#include "platform/x11/X11Connection.h"

#include <xcb/res.h>

#include <cstdlib>

namespace orvane {

std::unique_ptr<X11Connection> X11Connection::open(const std::string& display)
{
    int screen = 0;
    xcb_connection_t* xcb = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    if (xcb_connection_has_error(xcb) != 0) {
        // `xcb_connect` returns an object even when it fails, and that object has to be released
        // as well.
        xcb_disconnect(xcb);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(xcb, screen));
}

X11Connection::X11Connection(xcb_connection_t* xcb, int screen)
    : xcb(xcb)
    , screen(screen)
{
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(xcb, &ewmhConnection);
    xcb_ewmh_init_atoms_replies(&ewmhConnection, cookies, nullptr);
    rootWindow = ewmhConnection.screens[screen]->root;
    // Until `setCoordinates` is called, y flips against the height of the whole X screen, at a
    // scale of 1.
    primaryBottom = ewmhConnection.screens[screen]->height_in_pixels;

    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(xcb, &xcb_res_id);
    resourceExtension = resource != nullptr && resource->present != 0;
    if (resourceExtension) {
        // Client ids need version 1.2 of the extension; asking for it is also required before use.
        if (auto* version = xcb_res_query_version_reply(xcb, xcb_res_query_version(xcb, 1, 2), nullptr)) {
            resourceExtension = version->server_major > 1 || version->server_minor >= 2;
            std::free(version);
        } else {
            resourceExtension = false;
        }
    }

    // Substructure events on the root report moves, maps and destruction of its direct children,
    // which include the window managers' frames. The mask belongs to this connection alone and
    // leaves other clients' masks as they are.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(xcb, rootWindow, XCB_CW_EVENT_MASK, &events);
    xcb_flush(xcb);
}

X11Connection::~X11Connection()
{
    xcb_ewmh_connection_wipe(&ewmhConnection);
    xcb_disconnect(xcb);
}

int X11Connection::fileDescriptor() const
{
    return xcb_get_file_descriptor(xcb);
}

xcb_atom_t X11Connection::atom(const std::string& name) const
{
    // The 0 asks the server to create the atom if it does not exist yet, so it can be compared
    // with what another program sets later. Each call waits for a round trip.
    auto* reply = xcb_intern_atom_reply(
        xcb, xcb_intern_atom(xcb, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

void X11Connection::addListener(Listener listener)
{
    listeners.push_back(std::move(listener));
}

void X11Connection::addObserver(Listener observer)
{
    observers.push_back(std::move(observer));
}

void X11Connection::readEvents()
{
    // Events already read while waiting for replies sit in xcb's queue without the descriptor
    // becoming readable again, so the queue is always emptied, not only polled.
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        observe(event);
    }
}

void X11Connection::dispatch()
{
    readEvents();
    handOut();
}

void X11Connection::dispatchQueued()
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(xcb)) {
        observe(event);
    }
    handOut();
}

void X11Connection::observe(xcb_generic_event_t* event)
{
    for (const auto& observer : observers) {
        observer(*event);
    }
    // The queue takes ownership here, and the event is freed with `free` once the listeners have
    // seen it.
    unread.emplace_back(event, &std::free);
}

void X11Connection::handOut()
{
    while (!unread.empty()) {
        // The event leaves the queue before a listener runs, so a listener may read or dispatch
        // further events: they are appended, and the loop goes on until nothing is left. Adding a
        // listener from within one would invalidate the inner loop.
        const auto event = std::move(unread.front());
        unread.pop_front();
        for (const auto& listener : listeners) {
            listener(*event);
        }
    }
}

void X11Connection::flush() const
{
    xcb_flush(xcb);
}

void X11Connection::setCoordinates(double newScale, double newPrimaryBottom)
{
    // A scale of zero or less would break the divisions in `toScreen`, so 1 takes its place.
    scale = newScale > 0 ? newScale : 1;
    primaryBottom = newPrimaryBottom;
}

ScreenRect X11Connection::toScreen(double x, double y, double width, double height) const
{
    // The resulting y is the rectangle's bottom edge, counted upwards from the primary screen's
    // bottom. With scale 2 and a bottom of 2160, a window at (200, 100) of 800 by 600 becomes x
    // 100, y (2160 - 700) / 2 = 730, width 400, height 300.
    return {x / scale, (primaryBottom - (y + height)) / scale, width / scale, height / scale};
}

std::optional<xcb_window_t> X11Connection::topLevel(xcb_window_t window) const
{
    // Window managers nest clients one or two levels deep; a few levels more cost one round trip each.
    for (int depth = 0; depth < 8; ++depth) {
        auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, window), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        // The root itself has no parent, so asking for the root returns the root.
        if (parent == rootWindow || parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = parent;
    }
    return std::nullopt;
}

std::vector<std::optional<std::int32_t>> X11Connection::processIDs(const std::vector<xcb_window_t>& windows) const
{
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        // The requests all go out before the first reply is awaited, so the batch costs about one
        // round trip however many windows there are.
        cookies.push_back(xcb_ewmh_get_wm_pid(const_cast<xcb_ewmh_connection_t*>(&ewmhConnection), window));
    }
    std::vector<std::optional<std::int32_t>> result(windows.size());
    std::vector<xcb_window_t> missing;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        std::uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(const_cast<xcb_ewmh_connection_t*>(&ewmhConnection), cookies[index], &pid,
                                      nullptr)
                != 0
            && pid != 0) {
            result[index] = static_cast<std::int32_t>(pid);
        } else {
            missing.push_back(windows[index]);
        }
    }
    if (!missing.empty()) {
        const auto fallback = clientProcessIDs(missing);
        std::size_t next = 0;
        for (auto& pid : result) {
            if (!pid) {
                // `missing` was filled in the same order as the gaps in `result`, so one running
                // index pairs them. If the second and third of three windows lack a pid, they get
                // `fallback[0]` and `fallback[1]`. The index advances even where the fallback is
                // empty too.
                pid = fallback[next++];
            }
        }
    }
    return result;
}

std::vector<std::optional<std::int32_t>> X11Connection::clientProcessIDs(const std::vector<xcb_window_t>& windows) const
{
    std::vector<std::optional<std::int32_t>> result(windows.size());
    if (!resourceExtension) {
        return result;
    }
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        const xcb_res_client_id_spec_t spec {window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies.push_back(xcb_res_query_client_ids(xcb, 1, &spec));
    }
    for (std::size_t index = 0; index < windows.size(); ++index) {
        auto* reply = xcb_res_query_client_ids_reply(xcb, cookies[index], nullptr);
        // A window that is gone by now leaves its own place empty; the others keep their
        // positions.
        if (reply == nullptr) {
            continue;
        }
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
            if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0
                && xcb_res_client_id_value_value_length(ids.data) == 1) {
                result[index] = static_cast<std::int32_t>(*xcb_res_client_id_value_value(ids.data));
                break;
            }
        }
        std::free(reply);
    }
    return result;
}

} // namespace orvane
