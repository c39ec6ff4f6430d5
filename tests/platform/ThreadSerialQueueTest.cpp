#include "platform/linux/ThreadSerialQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace orvane {
namespace {

TEST(ThreadSerialQueueTest, RunsInOrderOffTheCallingThread)
{
    ThreadSerialQueue queue("orvane.usage", SerialQueue::Priority::utility);
    EXPECT_EQ(queue.label(), "orvane.usage");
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

} // namespace
} // namespace orvane
