#pragma once

#include "platform/ScreenRect.h"

#include <cstdint>
#include <optional>

namespace orvane {

enum class WindowLevel {
    normal,
    // Kept above every other window.
    floating,
};

// The panel window as the follower moves, fades and orders it. Rectangles are global screen points.
class FollowedPanel
{
public:
    virtual ~FollowedPanel() = default;

    virtual ScreenRect frame() const = 0;
    // The only way the follower moves or resizes the panel.
    virtual void applyManagedFrame(const ScreenRect& frame) = 0;
    virtual double alphaValue() const = 0;
    virtual void setAlphaValue(double alpha) = 0;
    virtual WindowLevel level() const = 0;
    virtual void setLevel(WindowLevel level) = 0;
    // Whether the panel is on screen now.
    virtual bool isOnScreen() const = 0;
    // Shows the panel directly above the host window (a window-list number).
    virtual void orderAbove(std::uint32_t host) = 0;
    // Shows the panel above every window, whichever application is active.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    virtual bool ignoresMouseEvents() const = 0;
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // Device pixels per point of the panel's screen.
    virtual double backingScaleFactor() const = 0;
    // The content's height after laying it out for the panel's width; none without content.
    virtual std::optional<double> fittingContentHeight() = 0;
};

} // namespace orvane
