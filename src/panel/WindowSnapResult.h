#pragma once

#include "panel/WindowDock.h"
#include "panel/WindowSnapTarget.h"
#include "platform/ScreenRect.h"

#include <cstdint>
#include <optional>
#include <span>

namespace orvane {

// The host window a dropped panel snapped to, the dock and the panel's frame in it.
struct WindowSnapResult
{
    std::uint32_t id = 0;
    WindowDock dock;
    ScreenRect frame;

    // The nearest dock over all targets within the snap distance; of equal distances the earliest
    // target wins, so the front-most window is preferred.
    static std::optional<WindowSnapResult> closest(const ScreenRect& to, std::span<const WindowSnapTarget> among);

    bool operator==(const WindowSnapResult&) const = default;
};

} // namespace orvane
