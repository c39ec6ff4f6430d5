#pragma once

#include "platform/ScreenPoint.h"
#include "platform/ScreenSize.h"

namespace orvane {

// A rectangle in global screen points: origin at the bottom left of the primary screen, y growing
// upwards. Only the platform layer converts from the desktop's own y-down coordinates.
struct ScreenRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    ScreenPoint origin() const { return {x, y}; }
    ScreenSize size() const { return {width, height}; }

    bool operator==(const ScreenRect&) const = default;
};

} // namespace orvane
