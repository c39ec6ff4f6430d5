#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace orvane {

// Tells subscribers that an observed object is about to change, so that views can take note before
// the new state lands. Main thread only.
class ChangePublisher
{
public:
    // Keeps one subscriber registered for as long as it lives; it may outlive the publisher.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept;
        ~Subscription();

    private:
        friend class ChangePublisher;
        using Subscribers = std::map<std::uint64_t, std::function<void()>>;
        Subscription(std::weak_ptr<Subscribers> subscribers, std::uint64_t number);
        void cancel();

        std::weak_ptr<Subscribers> subscribers;
        std::uint64_t number = 0;
    };

    ChangePublisher() = default;
    ChangePublisher(const ChangePublisher&) = delete;
    ChangePublisher& operator=(const ChangePublisher&) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void()> subscriber);
    // Calls every subscriber, in the order they subscribed.
    void send() const;

private:
    std::shared_ptr<Subscription::Subscribers> subscribers = std::make_shared<Subscription::Subscribers>();
    std::uint64_t nextNumber = 1;
};

} // namespace orvane
