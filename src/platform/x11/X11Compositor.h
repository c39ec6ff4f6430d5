#pragma once

#include "platform/DesktopCompositor.h"
#include "platform/x11/X11Connection.h"

#include <vector>

namespace orvane {

// A compositing manager runs while someone owns the _NET_WM_CM_Sn selection of our screen; the
// XFixes extension tells our connection whenever that owner changes. A compositor that blurs on
// request announces it on the root window with the property _KDE_NET_WM_BLUR_BEHIND_REGION (KWin's
// blur effect); picom and the like blur, if at all, by their own configuration. Those draw window
// shadows too, which the property _COMPTON_SHADOW turns on or off for one window.
class X11Compositor final : public DesktopCompositor
{
public:
    explicit X11Compositor(X11Connection& connection);

    bool running() const override;
    bool blursBehind() const override;
    // Sets the blur-behind region property KWin reads (empty: the whole window).
    void requestBlurBehind(std::uint64_t window) override;
    // Sets _COMPTON_SHADOW to 1 or 0. A window made on another connection must have reached the
    // server first.
    void setShadow(std::uint64_t window, bool shadow) override;
    NoticeSubscription subscribeChange(std::function<void()> receiver) override;

private:
    void noticed(const xcb_generic_event_t& event);

    X11Connection& connection;
    xcb_atom_t selection;
    xcb_atom_t blurRegion;
    xcb_atom_t shadowProperty;
    // The first event number of XFixes; 0 when the server lacks it and no change is told.
    std::uint8_t selectionEvents = 0;
    Notices<> changes;
};

} // namespace orvane
