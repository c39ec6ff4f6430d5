#pragma once

#include "panel/DockEdge.h"
#include "platform/ScreenRect.h"
#include "platform/ScreenSize.h"

#include <optional>

namespace orvane {

// Where the panel sits beside a host window. Rectangles are global screen points, y up.
struct WindowDock
{
    // Room left between the host window and the panel.
    static constexpr double defaultGap = 10;
    // How far from a dock position a dropped panel may be and still snap to it.
    static constexpr double snapDistance = 26;

    DockEdge edge = DockEdge::right;
    // Place along the edge, 0 to 1 (clamped when used). Left and right docks: 0 lines up the bottom
    // edges, 1 the top edges. Top and bottom docks: 0 lines up the left edges, 1 the right edges.
    double alignment = 0;
    // Left and right docks only: the panel's top edge as a fraction of the host's height, measured
    // up from its bottom edge, in place of the alignment. Not clamped, so a panel taller than its
    // host keeps its top where the user left it.
    std::optional<double> topAlignment;

    // The panel's frame of the given size beside the host.
    ScreenRect frame(const ScreenRect& beside, ScreenSize size, double gap = defaultGap) const;
    // The frame, on the opposite edge when only that one fits the area, then moved inside the area.
    ScreenRect visibleFrame(const ScreenRect& beside, ScreenSize size, const ScreenRect& in) const;
    // The frame moved, never resized, into the area; a frame too wide or too tall for it ends at
    // the area's left or bottom edge.
    static ScreenRect keepVisible(const ScreenRect& frame, const ScreenRect& in);
    // A copy that holds the panel's top edge where it is now relative to the host, so that a
    // change of the panel's height grows or shrinks it downwards.
    WindowDock preservingTop(const ScreenRect& of, const ScreenRect& beside) const;
    // The dock whose position is nearest to the panel's, within the distance; on equal distances
    // the later edge of left, right, top, bottom wins.
    static std::optional<WindowDock> snap(const ScreenRect& panel, const ScreenRect& to, const ScreenRect& visibleFrame,
                                          double distance = snapDistance);

    bool operator==(const WindowDock&) const = default;
};

} // namespace orvane
