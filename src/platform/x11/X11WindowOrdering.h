#pragma once

#include "platform/WindowOrdering.h"
#include "platform/x11/X11Connection.h"

#include <set>

namespace orvane {

// Restacks our own override-redirect windows directly: window managers ignore the sibling of
// _NET_RESTACK_WINDOW or honour it only upwards, but a window they do not manage may be configured
// above any sibling, such as a host's frame. Stacking notices come from the root's children being
// configured or mapped and from the window manager's stacking list; those of our own windows are
// left out, so our restacking does not mark the stacking changed again.
class X11WindowOrdering final : public WindowOrdering
{
public:
    explicit X11WindowOrdering(X11Connection& connection);

    void placeAbove(std::uint64_t window, std::uint32_t host) override;
    void bringToFront(std::uint64_t window) override;
    void keepUnder(std::uint64_t window, const std::vector<std::uint64_t>& over) override;
    NoticeSubscription subscribeStackingChange(std::function<void()> receiver) override;

private:
    X11Connection& connection;
    std::set<xcb_window_t> ownWindows;
    Notices<> stackingChanges;

    void handle(const xcb_generic_event_t& event);
};

} // namespace orvane
