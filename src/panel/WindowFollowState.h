#pragma once

#include "platform/ScreenRect.h"

#include <optional>

namespace orvane {

// The follow motion of the panel towards its dock.
struct WindowFollowState
{
    // The glide's own frame before pixel rounding; none until the first step.
    std::optional<ScreenRect> continuousFrame;

    // One step towards the target, returned with its origin on device pixels (scale = device pixels
    // per point). Without an elapsed time the panel jumps to the target.
    ScreenRect step(const ScreenRect& current, const ScreenRect& target, std::optional<double> elapsed,
                    double scale = 1);
};

} // namespace orvane
