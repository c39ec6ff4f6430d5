/*
 * Tells a press from a drag and computes single glide steps towards a target.
 */
#include "panel/WindowMotion.h"

#include <cmath>

namespace orvane::WindowMotion {

bool startsDrag(ScreenPoint from, ScreenPoint to)
{
    return from.distance(to) >= dragThreshold;
}

ScreenRect follow(const ScreenRect& from, const ScreenRect& to, double elapsed)
{
    if (from.origin().distance(to.origin()) < arrivalDistance) {
        return to;
    }
    // After 0.08 seconds k is about 0.63, the share of the remaining distance covered.
    const double k = elapsed >= 0 ? 1 - std::exp(-elapsed / responseTime) : 0;
    return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, to.width, to.height};
}

} // namespace orvane::WindowMotion
