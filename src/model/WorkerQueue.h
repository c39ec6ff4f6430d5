#pragma once

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace orvane {

// The background queue of one of the model's workers. Work queued on it runs only while the model
// lives, and hands its result to the main queue together with the reference that kept the model
// alive: the last reference goes with the result, so the model is never destroyed on its own queue.
class WorkerQueue
{
public:
    // The model's weak reference; asked on the thread that queues the work.
    using Owner = std::function<std::weak_ptr<const void>()>;

    WorkerQueue(std::unique_ptr<SerialQueue> queue, MainQueue& mainQueue, Owner owner)
        : queue(std::move(queue))
        , mainQueue(&mainQueue)
        , owner(std::move(owner))
    {
    }

    // `work` runs on the queue; `apply` then gets what it gave, on the main queue.
    template<typename Work, typename Apply> void run(Work work, Apply apply)
    {
        queue->async([weak = owner(), mainQueue = mainQueue, work = std::move(work), apply = std::move(apply)] {
            auto alive = weak.lock();
            if (!alive) {
                return;
            }
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                mainQueue->post([alive = std::move(alive), apply] { apply(); });
            } else {
                auto result = work();
                mainQueue->post([alive = std::move(alive), apply, result = std::move(result)] { apply(result); });
            }
        });
    }

    // From work that runs on the queue, which holds the model: `step` runs on the main queue.
    void post(std::function<void()> step) const
    {
        mainQueue->post([alive = owner().lock(), step = std::move(step)] { step(); });
    }

    SerialQueue* serial() const { return queue.get(); }

private:
    std::unique_ptr<SerialQueue> queue;
    MainQueue* mainQueue;
    Owner owner;
};

} // namespace orvane
