#pragma once

#include "platform/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace orvane::testing {

// A main queue that other threads post to and the test thread runs, waiting for the work to come.
// Delays are not kept: delayed work is run as soon as the test runs the queue.
class WaitingMainQueue final : public MainQueue
{
public:
    void post(std::function<void()> work) override
    {
        {
            const std::lock_guard lock(mutex);
            pending.push_back(std::move(work));
        }
        arrived.notify_one();
    }
    void postAfter(double, std::function<void()> work) override { post(std::move(work)); }

    // Runs posted work on the calling thread until `done` holds; false when it does not within
    // `seconds`.
    bool runUntil(const std::function<bool()>& done, double seconds = 10)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            std::unique_lock lock(mutex);
            if (!arrived.wait_until(lock, deadline, [this] { return !pending.empty(); })) {
                return false;
            }
            auto work = std::move(pending.front());
            pending.pop_front();
            lock.unlock();
            work();
        }
        return true;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> pending;
};

} // namespace orvane::testing
