/*
 * Chooses where a dropped panel docks by trying each target and keeping the one that moves the
 * panel least.
 */
#include "panel/WindowSnapResult.h"

#include <limits>

namespace orvane {

std::optional<WindowSnapResult> WindowSnapResult::closest(const ScreenRect& to, std::span<const WindowSnapTarget> among)
{
    std::optional<WindowSnapResult> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const WindowSnapTarget& target : among) {
        const std::optional<WindowDock> dock = WindowDock::snap(to, target.frame, target.visibleFrame);
        // Targets that offer no dock are skipped; if none offers one, or the span is empty, the
        // result is empty.
        if (!dock) {
            continue;
        }
        const ScreenRect frame = dock->visibleFrame(target.frame, to.size(), target.visibleFrame);
        const double distance = frame.origin().distance(to.origin());
        if (distance < bestDistance) {
            best = WindowSnapResult {target.id, *dock, frame};
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace orvane
