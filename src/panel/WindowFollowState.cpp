#include "panel/WindowFollowState.h"

#include "panel/WindowMotion.h"

#include <cmath>

namespace orvane {

ScreenRect WindowFollowState::step(const ScreenRect& current, const ScreenRect& target, std::optional<double> elapsed,
                                   double scale)
{
    const auto onPixel = [scale](double value) { return std::round(value * scale) / scale; };
    const ScreenRect wanted {onPixel(target.x), onPixel(target.y), target.width, target.height};
    if (elapsed) {
        // The unrounded frame carries on from step to step, so a slow glide does not stall on a
        // pixel boundary.
        continuousFrame = WindowMotion::follow(continuousFrame.value_or(current), wanted, *elapsed);
    } else {
        continuousFrame = wanted;
    }
    return {onPixel(continuousFrame->x), onPixel(continuousFrame->y), target.width, target.height};
}

} // namespace orvane
