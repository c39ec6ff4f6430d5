#pragma once

#include <chrono>

namespace orvane {

// Seconds since 1970 by the system clock, the unit of every time we store.
inline double currentTime()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace orvane
