#pragma once

#include "platform/SerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

// A serial queue with a worker thread of its own. Destroying it waits for the running item and
// drops the ones not yet started.
class ThreadSerialQueue final : public SerialQueue
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Stops every queue at once, then waits for their running items until the deadline; true when
    // all have ended, their workers joined. Otherwise the caller must not destroy the queues, nor
    // anything a running item uses, before the process ends.
    static bool finishAll(const std::vector<ThreadSerialQueue*>& queues, Deadline deadline);

    ThreadSerialQueue(std::string label, Priority priority);
    ~ThreadSerialQueue() override;

    ThreadSerialQueue(const ThreadSerialQueue&) = delete;
    ThreadSerialQueue& operator=(const ThreadSerialQueue&) = delete;

    void async(std::function<void()> work) override;
    const std::string& label() const override { return name; }
    Priority priority() const override { return level; }

    // Stops, then waits for the running item until the deadline; true when the worker has ended.
    bool finish(Deadline deadline);

private:
    // Takes no more work and drops what has not started; the running item goes on.
    void stop();

    std::string name;
    Priority level;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> pending;
    bool stopping = false;
    bool busy = false;
    std::thread worker;

    void run();
};

} // namespace orvane
