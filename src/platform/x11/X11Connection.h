#pragma once

#include "platform/ScreenRect.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Our own connection to the X server, beside the toolkit's: the window list, the active window and
// restacking go through it. It watches the root window's properties and children, and hands every
// event to its listeners when `dispatch()` runs (the toolkit's loop calls it when the descriptor is
// readable). Main thread only.
class X11Connection
{
public:
    using Listener = std::function<void(const xcb_generic_event_t&)>;

    // None when there is no display to connect to (no DISPLAY, or the server refused).
    static std::unique_ptr<X11Connection> open(const std::string& display = {});
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* connection() const { return xcb; }
    xcb_ewmh_connection_t& ewmh() { return ewmhConnection; }
    const xcb_ewmh_connection_t& ewmh() const { return ewmhConnection; }
    xcb_window_t root() const { return rootWindow; }
    int screenNumber() const { return screen; }
    int fileDescriptor() const;

    xcb_atom_t atom(const std::string& name) const;

    void addListener(Listener listener);
    // Observers see each event as soon as it is read, also in the middle of a caller's work, so they
    // may only take note (mark a cache stale), never call back into other code.
    void addObserver(Listener observer);
    // Reads the events that have arrived and shows them to the observers; listeners get them at the
    // next dispatch.
    void readEvents();
    // Reads the events that have arrived and hands every event read so far to the listeners.
    void dispatch();
    // Hands the listeners the events already read, also those read while waiting for a reply, but
    // reads nothing from the server: for a loop about to sleep, which wakes for unread ones anyway.
    void dispatchQueued();
    void flush() const;

    // How X pixels become global screen points: the toolkit's device pixels per point, and where the
    // primary screen's bottom edge lies in X pixels (y flips against it).
    void setCoordinates(double scale, double primaryBottom);
    ScreenRect toScreen(double x, double y, double width, double height) const;

    // The top-level ancestor (child of the root) of a window: a managed window's frame.
    std::optional<xcb_window_t> topLevel(xcb_window_t window) const;
    // The owning process of each window: _NET_WM_PID, else what the X-Resource extension knows of
    // the client that made it. Sent as one batch; missing where neither tells.
    std::vector<std::optional<std::int32_t>> processIDs(const std::vector<xcb_window_t>& windows) const;
    // The X-Resource extension's client pid for each window, as one batch.
    std::vector<std::optional<std::int32_t>> clientProcessIDs(const std::vector<xcb_window_t>& windows) const;

private:
    X11Connection(xcb_connection_t* xcb, int screen);

    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmhConnection {};
    int screen = 0;
    xcb_window_t rootWindow = 0;
    bool resourceExtension = false;
    double scale = 1;
    double primaryBottom = 0;
    std::vector<Listener> listeners;
    std::vector<Listener> observers;
    std::deque<std::unique_ptr<xcb_generic_event_t, void (*)(void*)>> unread;

    void observe(xcb_generic_event_t* event);
    void handOut();
};

} // namespace orvane
