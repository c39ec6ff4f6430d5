#pragma once

#include "platform/ScreenRect.h"

#include <vector>

namespace orvane {

// One display as the panel sees it, in global screen points (y up).
struct ScreenInfo
{
    ScreenRect frame;
    // The frame without the desktop's panels and docks (the work area).
    ScreenRect visibleFrame;
    // Device pixels per point.
    double scale = 1;

    bool operator==(const ScreenInfo&) const = default;
};

// The displays of the desktop, the primary one first; empty only without a display.
class Screens
{
public:
    virtual ~Screens() = default;

    virtual std::vector<ScreenInfo> screens() const = 0;
};

} // namespace orvane
