#pragma once

#include "platform/RepeatingTimer.h"

namespace orvane::testing {

// A repeating timer that fires only when the test calls fire().
class ManualTimer final : public RepeatingTimer
{
public:
    void start(double newInterval, std::function<void()> newTick) override
    {
        interval = newInterval;
        tick = std::move(newTick);
    }
    void stop() override { tick = nullptr; }

    void fire() const
    {
        if (tick) {
            tick();
        }
    }

    double interval = 0;
    std::function<void()> tick;
};

} // namespace orvane::testing
