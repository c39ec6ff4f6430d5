#pragma once

#include "platform/DesktopCompositor.h"
#include "platform/x11/X11Connection.h"

namespace orvane {

// A compositing manager runs while someone owns the _NET_WM_CM_Sn selection of our screen.
class X11Compositor final : public DesktopCompositor
{
public:
    explicit X11Compositor(X11Connection& connection);

    bool running() const override;
    // Sets the blur-behind region property KWin reads (empty: the whole window).
    void requestBlurBehind(std::uint64_t window) override;

private:
    X11Connection& connection;
    xcb_atom_t selection;
    xcb_atom_t blurRegion;
};

} // namespace orvane
