#pragma once

#include "platform/WindowList.h"
#include "platform/x11/X11Connection.h"

#include <set>

namespace orvane {

// The window manager's clients from _NET_CLIENT_LIST_STACKING, front to back. A window's bounds are
// its frame (the client's area on the root plus _NET_FRAME_EXTENTS); it is on screen while it is
// viewable, on the current desktop (or all of them) and not hidden. Desktop and dock windows are not
// listed. A read asks the server only when something that shows in the list changed since the last
// one (the stacking list, a desktop switch, a frame configured, mapped or unmapped, or a listed
// window's title, state, desktop, type or extents): it watches the listed windows for that. Then
// every window's requests go out in one batch before any reply is read, so a read costs a couple of
// round trips however many windows there are; a still desktop costs none.
class X11WindowList final : public WindowList
{
public:
    explicit X11WindowList(X11Connection& connection);

    std::vector<WindowInfo> windows(bool onScreenOnly) const override;
    std::optional<WindowInfo> window(std::uint32_t number) const override;

    // The layer given to windows kept above others.
    static constexpr std::int32_t aboveLayer = 3;

private:
    X11Connection& connection;
    xcb_atom_t compoundText;
    // Every window front to back as last read, and whether it may have changed since.
    mutable std::optional<std::vector<WindowInfo>> cache;
    mutable bool stale = true;
    mutable std::set<xcb_window_t> watched;

    bool changesTheList(const xcb_generic_event_t& event) const;
    std::vector<WindowInfo> readAll() const;

    std::optional<std::string> text(const xcb_get_property_reply_t* reply) const;

    // Front to back; none for a window that is gone or is a desktop element.
    std::vector<std::optional<WindowInfo>> describe(const std::vector<xcb_window_t>& windows,
                                                    std::optional<std::uint32_t> currentDesktop) const;
    std::optional<std::uint32_t> currentDesktop() const;
};

} // namespace orvane
