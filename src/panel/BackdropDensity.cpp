/*
 * Turns the panel opacity into a density within 0 to 1 for the given surface, from which the
 * alphas of the material and the tint are worked out.
 */
#include "panel/BackdropDensity.h"

#include <algorithm>

namespace orvane {

BackdropDensity BackdropDensity::clamped(double value)
{
    return BackdropDensity {std::clamp(value, 0.0, 1.0)};
}

BackdropDensity BackdropDensity::shown(double opacity, BackdropSurface surface)
{
    switch (surface) {
    case BackdropSurface::opaque:
        return {1};
    case BackdropSurface::unblurred:
        // An opacity of 0.45 gives 0.5 here, and anything from 0.9 up gives 1.
        return clamped(opacity / initial);
    case BackdropSurface::blurred:
        break;
    }
    return clamped(opacity);
}

double BackdropDensity::materialAlpha() const
{
    return std::min(density / initial, 1.0);
}

bool BackdropDensity::materialHidden() const
{
    return density == 0;
}

double BackdropDensity::tintAlpha() const
{
    if (density <= initial) {
        return density * 0.22;
    }
    // The two pieces meet at 0.198 at the default and reach 1 at full opacity.
    return (density - initial) / (1 - initial) * 0.802 + 0.198;
}

} // namespace orvane
