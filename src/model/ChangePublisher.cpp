/*
 * Keeps callbacks in a shared map under growing numbers and calls them on send(). Each
 * Subscription holds the map weakly with its own number, and erases that entry when destroyed or
 * assigned over.
 */
#include "model/ChangePublisher.h"

#include <vector>

namespace orvane {

ChangePublisher::Subscription::Subscription(std::weak_ptr<Subscribers> subscribers, std::uint64_t number)
    : subscribers(std::move(subscribers))
    , number(number)
{
}

ChangePublisher::Subscription& ChangePublisher::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Without this the old number would be lost and its callback would stay registered.
        cancel();
        subscribers = std::move(other.subscribers);
        number = other.number;
    }
    return *this;
}

ChangePublisher::Subscription::~Subscription()
{
    cancel();
}

void ChangePublisher::Subscription::cancel()
{
    if (const auto alive = subscribers.lock()) {
        alive->erase(number);
    }
    subscribers.reset();
}

ChangePublisher::Subscription ChangePublisher::subscribe(std::function<void()> subscriber)
{
    const auto number = nextNumber++;
    subscribers->emplace(number, std::move(subscriber));
    return Subscription(subscribers, number);
}

void ChangePublisher::send() const
{
    // A copy, so that a subscriber may subscribe or cancel while being told.
    std::vector<std::function<void()>> current;
    current.reserve(subscribers->size());
    for (const auto& [number, subscriber] : *subscribers) {
        current.push_back(subscriber);
    }
    // Runs from the copy: a callback cancelled during the round is still called, and one added
    // waits for the next send.
    for (const auto& subscriber : current) {
        subscriber();
    }
}

} // namespace orvane
