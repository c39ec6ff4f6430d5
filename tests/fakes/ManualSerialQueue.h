#pragma once

#include "platform/SerialQueue.h"

#include <deque>

namespace orvane::testing {

// A serial queue that runs nothing until the test says so.
class ManualSerialQueue final : public SerialQueue
{
public:
    explicit ManualSerialQueue(std::string label = "test", Priority priority = Priority::utility)
        : name(std::move(label))
        , level(priority)
    {
    }

    void async(std::function<void()> work) override { pending.push_back(std::move(work)); }
    const std::string& label() const override { return name; }
    Priority priority() const override { return level; }

    // Runs the oldest item; false when there was none.
    bool runOne()
    {
        if (pending.empty()) {
            return false;
        }
        auto work = std::move(pending.front());
        pending.pop_front();
        work();
        return true;
    }
    // Runs until empty, including work queued by the work itself.
    void drain()
    {
        while (runOne()) { }
    }

    std::deque<std::function<void()>> pending;

private:
    std::string name;
    Priority level;
};

} // namespace orvane::testing
