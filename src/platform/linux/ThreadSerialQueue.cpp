/*
 * Runs work items one at a time on a single thread: async appends to a deque, and run takes out
 * the front item under the mutex but calls it unlocked, so an item may itself call async. The
 * mutex guards pending, stopping and busy; wake tells the worker of work or a stop, idle tells
 * finish that an item has ended. Once set, stopping stays set.
 */
#include "platform/linux/ThreadSerialQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvane {

// The worker is the last member declared, so the mutex, conditions and flags exist before its
// thread uses them.
ThreadSerialQueue::ThreadSerialQueue(std::string label, Priority priority)
    : name(std::move(label))
    , level(priority)
    , worker([this] { run(); })
{
}

ThreadSerialQueue::~ThreadSerialQueue()
{
    stop();
    if (worker.joinable()) {
        worker.join();
    }
}

bool ThreadSerialQueue::finishAll(const std::vector<ThreadSerialQueue*>& queues, Deadline deadline)
{
    for (ThreadSerialQueue* queue : queues) {
        queue->stop();
    }
    bool finished = true;
    for (ThreadSerialQueue* queue : queues) {
        // finish stands before the && so that a queue missing the deadline does not keep later
        // ones from being joined.
        finished = queue->finish(deadline) && finished;
    }
    return finished;
}

void ThreadSerialQueue::stop()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        pending.clear();
    }
    wake.notify_one();
}

bool ThreadSerialQueue::finish(Deadline deadline)
{
    stop();
    if (!worker.joinable()) {
        return true;
    }
    {
        std::unique_lock lock(mutex);
        if (!idle.wait_until(lock, deadline, [this] { return !busy; })) {
            return false;
        }
    }
    // Idle and stopping, the worker ends without taking anything more.
    worker.join();
    return true;
}

void ThreadSerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex);
        if (stopping) {
            return;
        }
        pending.push_back(std::move(work));
    }
    wake.notify_one();
}

void ThreadSerialQueue::run()
{
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    if (level == Priority::utility) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5); // niceness is per thread on Linux
    }
    while (true) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !pending.empty(); });
            if (stopping) {
                return;
            }
            work = std::move(pending.front());
            pending.pop_front();
            // Set under the lock that takes the item, so finish cannot find the queue idle in
            // between.
            busy = true;
        }
        work();
        // The item's captures go before the queue counts as idle.
        work = nullptr;
        {
            std::lock_guard lock(mutex);
            busy = false;
        }
        idle.notify_all();
    }
}

} // namespace orvane
