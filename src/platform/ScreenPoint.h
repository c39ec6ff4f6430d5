#pragma once

#include <cmath>

namespace orvane {

// A point in global screen points, in the same coordinates as ScreenRect (y grows upwards).
struct ScreenPoint
{
    double x = 0;
    double y = 0;

    double distance(ScreenPoint other) const { return std::hypot(other.x - x, other.y - y); }

    bool operator==(const ScreenPoint&) const = default;
};

} // namespace orvane
