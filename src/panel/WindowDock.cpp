/*
 * Works out where a panel rectangle sits next to a host rectangle, as plain arithmetic without
 * stored state beyond the dock itself. visibleFrame() builds on frame() and keepVisible(), and
 * snap() tries visibleFrame() for the edges in turn to find the place nearest to a dropped panel.
 * preservingTop() records a fraction that frame() later turns back into a position.
 */
#include "panel/WindowDock.h"

#include <algorithm>

namespace orvane {
namespace {

// Into 0...1; NaN counts as 0, which std::clamp would pass through.
double unitFraction(double value)
{
    if (!(value > 0)) {
        return 0;
    }
    return std::min(value, 1.0);
}

bool containsWholly(const ScreenRect& area, const ScreenRect& frame)
{
    return frame.x >= area.x && frame.y >= area.y && frame.maxX() <= area.maxX() && frame.maxY() <= area.maxY();
}

} // namespace

ScreenRect WindowDock::frame(const ScreenRect& beside, ScreenSize size, double gap) const
{
    const double a = unitFraction(alignment);
    // The alignment divides only the length the host has over the panel: host 1000 wide, panel
    // 300, alignment 0.5 gives an offset of 350. A panel longer than the host gets offset 0.
    const double alongX = beside.x + a * std::max(beside.width - size.width, 0.0);
    const double alongY = topAlignment ? beside.y + beside.height * *topAlignment - size.height
                                       : beside.y + a * std::max(beside.height - size.height, 0.0);
    switch (edge) {
    case DockEdge::left:
        return {beside.x - size.width - gap, alongY, size.width, size.height};
    case DockEdge::right:
        return {beside.maxX() + gap, alongY, size.width, size.height};
    case DockEdge::top:
        return {alongX, beside.maxY() + gap, size.width, size.height};
    case DockEdge::bottom:
        return {alongX, beside.y - size.height - gap, size.width, size.height};
    }
    return {};
}

ScreenRect WindowDock::visibleFrame(const ScreenRect& beside, ScreenSize size, const ScreenRect& in) const
{
    ScreenRect placed = frame(beside, size);
    if (!containsWholly(in, placed)) {
        const WindowDock flipped {DockEdges::opposite(edge), alignment, topAlignment};
        const ScreenRect other = flipped.frame(beside, size);
        if (containsWholly(in, other)) {
            placed = other;
        }
    }
    return keepVisible(placed, in);
}

ScreenRect WindowDock::keepVisible(const ScreenRect& frame, const ScreenRect& in)
{
    // max after min: when the frame does not fit, its left or bottom edge wins.
    const double x = std::max(in.x, std::min(in.maxX() - frame.width, frame.x));
    const double y = std::max(in.y, std::min(in.maxY() - frame.height, frame.y));
    return {x, y, frame.width, frame.height};
}

WindowDock WindowDock::preservingTop(const ScreenRect& of, const ScreenRect& beside) const
{
    if (!DockEdges::isSide(edge)) {
        return *this;
    }
    WindowDock copy = *this;
    // The inverse of frame(): host at y 100 and 800 high, panel top at 700, gives 0.75; a panel
    // 200 high then lands at 100 + 600 - 200 = 500. The minimum of 1 avoids dividing by a zero
    // height.
    copy.topAlignment = (of.maxY() - beside.y) / std::max(beside.height, 1.0);
    return copy;
}

std::optional<WindowDock> WindowDock::snap(const ScreenRect& panel, const ScreenRect& to,
                                           const ScreenRect& visibleFrame, double distance)
{
    std::optional<WindowDock> best;
    double bestDistance = distance;
    for (DockEdge candidateEdge : DockEdges::allCases) {
        const bool side = DockEdges::isSide(candidateEdge);
        const double span = side ? to.height - panel.height : to.width - panel.width;
        const double offset = side ? panel.y - to.y : panel.x - to.x;
        // Also the inverse of frame(): dropped 150 above the host's bottom edge with 600 to spare,
        // the panel gets alignment 0.25.
        const WindowDock dock {candidateEdge, span > 0 ? unitFraction(offset / span) : 0.0, std::nullopt};
        // The edge stays the tried one even when the candidate flips to the other side: placing
        // the result later flips it the same way.
        const ScreenRect candidate = dock.visibleFrame(to, panel.size(), visibleFrame);
        // Comparing origins is enough, since both rectangles have the panel's size.
        const double candidateDistance = candidate.origin().distance(panel.origin());
        if (candidateDistance <= bestDistance) {
            best = dock;
            bestDistance = candidateDistance;
        }
    }
    return best;
}

} // namespace orvane
