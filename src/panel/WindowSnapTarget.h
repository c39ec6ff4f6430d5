#pragma once

#include "platform/ScreenRect.h"

#include <cstdint>

namespace orvane {

// One host window a dropped panel may snap to.
struct WindowSnapTarget
{
    std::uint32_t id = 0;
    ScreenRect frame;
    // Where the panel must stay: the host screen's usable area, inset.
    ScreenRect visibleFrame;

    bool operator==(const WindowSnapTarget&) const = default;
};

} // namespace orvane
