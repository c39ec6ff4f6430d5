#include "panel/WindowVisibility.h"

namespace orvane {

WindowVisibility::WindowVisibility(double progress)
    : progress(progress)
{
}

double WindowVisibility::update(bool visible, double at)
{
    const double u = (at - startedAt) / duration;
    const double targetValue = target ? 1 : 0;
    double p = targetValue;
    if (!(u >= 0)) {
        p = startValue;
    } else if (u < 1) {
        p = startValue + (targetValue - startValue) * u * u * (3 - 2 * u);
    }
    progress = p;
    if (visible != target) {
        startValue = p;
        startedAt = at;
        target = visible;
    }
    return p;
}

bool WindowVisibility::needsFloating(bool followsWindow, bool onlyForeground) const
{
    if (followsWindow && onlyForeground) {
        // Kept floating while it fades out, so it does not drop behind the next window mid-fade.
        return target || progress > 0;
    }
    // A free panel always floats; one that follows its host everywhere sits just above it.
    return !followsWindow;
}

} // namespace orvane
