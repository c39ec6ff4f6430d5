/*
 * Checks that a serial queue runs its items in order on a thread of its own, and that finishing
 * waits for a running item no longer than the deadline. Promises act as gates between the threads,
 * so the tests do not depend on timing to know what has run.
 */
#include "platform/linux/ThreadSerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

namespace orvane {
namespace {

TEST(ThreadSerialQueueTest, RunsInOrderOffTheCallingThread)
{
    ThreadSerialQueue queue("orvane.usage", SerialQueue::Priority::utility);
    EXPECT_EQ(queue.label(), "orvane.usage");
    // Needs no lock: only the worker writes it, and the test reads it after the last item has set
    // the promise.
    std::vector<int> order;
    std::promise<std::thread::id> worker;
    for (int item = 0; item < 100; ++item) {
        queue.async([&order, item] { order.push_back(item); });
    }
    queue.async([&worker] { worker.set_value(std::this_thread::get_id()); });
    const auto workerID = worker.get_future().get();
    EXPECT_NE(workerID, std::this_thread::get_id());
    ASSERT_EQ(order.size(), 100u);
    for (int item = 0; item < 100; ++item) {
        EXPECT_EQ(order[static_cast<std::size_t>(item)], item);
    }
}

TEST(ThreadSerialQueueTest, FinishingWaitsForTheRunningItemUntilTheDeadlineOnly)
{
    using namespace std::chrono_literals;
    ThreadSerialQueue first("orvane.usage", SerialQueue::Priority::utility);
    ThreadSerialQueue second("orvane.browsing", SerialQueue::Priority::userInitiated);
    std::promise<void> started;
    std::promise<void> release;
    std::atomic<int> ran {0};
    first.async([&] {
        started.set_value();
        release.get_future().wait();
        ++ran;
    });
    first.async([&ran] { ++ran; });
    // Finishing drops items that have not started, so the first one must be running before the
    // stop.
    started.get_future().wait();
    const auto soon = std::chrono::steady_clock::now() + 50ms;
    EXPECT_FALSE(ThreadSerialQueue::finishAll({&first, &second}, soon)) << "the running item was not waited for";
    EXPECT_GE(std::chrono::steady_clock::now(), soon);
    second.async([&ran] { ++ran; });
    release.set_value();
    EXPECT_TRUE(first.finish(std::chrono::steady_clock::now() + 10s));
    // The running item ended; what had not started, or came after the stop, never runs.
    EXPECT_EQ(ran.load(), 1);
    // This deadline has long passed, so success means there was nothing left to wait for.
    EXPECT_TRUE(second.finish(ThreadSerialQueue::Deadline::min()));
}

} // namespace
} // namespace orvane
