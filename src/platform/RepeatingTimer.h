#pragma once

#include <functional>

namespace orvane {

// A timer on the main thread's event loop that keeps firing, also while a menu is open.
class RepeatingTimer
{
public:
    virtual ~RepeatingTimer() = default;

    // Replaces a running schedule.
    virtual void start(double interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

} // namespace orvane
