#pragma once

#include "platform/ScreenRect.h"

#include <functional>

namespace orvane {

// What the drag handle moves: the panel window, as the shell wires it. A handle without a frame or
// a frame operation ignores the pointer, as one outside the panel would.
struct PanelDragTarget
{
    // The panel's frame in screen points (y up).
    std::function<ScreenRect()> frame;
    // The panel's own managed-frame operation, the only way the program moves it.
    std::function<void(const ScreenRect&)> applyManagedFrame;
    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;

    bool usable() const { return frame && applyManagedFrame; }
};

} // namespace orvane
