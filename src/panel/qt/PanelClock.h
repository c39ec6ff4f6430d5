#pragma once

#include <chrono>

namespace orvane::PanelClock {

// Seconds on the steady clock: what every animation of the panel is timed by.
inline double now()
{
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace orvane::PanelClock
