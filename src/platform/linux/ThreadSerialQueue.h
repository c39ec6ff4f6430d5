#pragma once

#include "platform/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvane {

// A serial queue with a worker thread of its own. Destroying it waits for the running item and
// drops the ones not yet started.
class ThreadSerialQueue final : public SerialQueue
{
public:
    ThreadSerialQueue(std::string label, Priority priority);
    ~ThreadSerialQueue() override;

    ThreadSerialQueue(const ThreadSerialQueue&) = delete;
    ThreadSerialQueue& operator=(const ThreadSerialQueue&) = delete;

    void async(std::function<void()> work) override;
    const std::string& label() const override { return name; }
    Priority priority() const override { return level; }

private:
    std::string name;
    Priority level;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> pending;
    bool stopping = false;
    std::thread worker;

    void run();
};

} // namespace orvane
