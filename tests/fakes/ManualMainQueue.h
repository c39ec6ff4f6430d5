#pragma once

#include "platform/MainQueue.h"

#include <deque>
#include <vector>

namespace orvane::testing {

// The main queue of a test: posted work waits until drained; delayed work until the test advances time.
class ManualMainQueue final : public MainQueue
{
public:
    void post(std::function<void()> work) override { pending.push_back(std::move(work)); }
    void postAfter(double seconds, std::function<void()> work) override
    {
        delayed.push_back({now + seconds, std::move(work)});
    }

    void drain()
    {
        while (!pending.empty()) {
            auto work = std::move(pending.front());
            pending.pop_front();
            work();
        }
    }
    // Moves the clock on, queues what fell due and drains.
    void advance(double seconds)
    {
        now += seconds;
        for (auto item = delayed.begin(); item != delayed.end();) {
            if (item->due <= now) {
                pending.push_back(std::move(item->work));
                item = delayed.erase(item);
            } else {
                ++item;
            }
        }
        drain();
    }

    struct Delayed
    {
        double due;
        std::function<void()> work;
    };

    std::deque<std::function<void()>> pending;
    std::vector<Delayed> delayed;
    double now = 0;
};

} // namespace orvane::testing
