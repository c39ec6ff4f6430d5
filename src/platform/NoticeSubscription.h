#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace orvane {

// Keeps one receiver of a service's notices registered for as long as it lives; it may outlive the
// service.
class NoticeSubscription
{
public:
    NoticeSubscription() = default;
    explicit NoticeSubscription(std::function<void()> cancel)
        : cancel(std::move(cancel))
    {
    }
    NoticeSubscription(NoticeSubscription&& other) noexcept
        : cancel(std::exchange(other.cancel, {}))
    {
    }
    NoticeSubscription& operator=(NoticeSubscription&& other) noexcept
    {
        if (this != &other) {
            end();
            cancel = std::exchange(other.cancel, {});
        }
        return *this;
    }
    ~NoticeSubscription() { end(); }

private:
    void end()
    {
        if (cancel) {
            std::exchange(cancel, {})();
        }
    }

    std::function<void()> cancel;
};

// The receivers of one kind of notice, called in the order they subscribed. Main thread only.
template<typename... Arguments> class Notices
{
public:
    [[nodiscard]] NoticeSubscription subscribe(std::function<void(Arguments...)> receiver)
    {
        const auto number = nextNumber++;
        receivers->emplace(number, std::move(receiver));
        return NoticeSubscription([weak = std::weak_ptr(receivers), number] {
            if (const auto alive = weak.lock()) {
                alive->erase(number);
            }
        });
    }

    // A receiver may unsubscribe while it is called: the list is copied first.
    void send(const Arguments&... arguments) const
    {
        const auto current = *receivers;
        for (const auto& [number, receiver] : current) {
            if (receivers->contains(number)) {
                receiver(arguments...);
            }
        }
    }

private:
    using Receivers = std::map<std::uint64_t, std::function<void(Arguments...)>>;
    std::shared_ptr<Receivers> receivers = std::make_shared<Receivers>();
    std::uint64_t nextNumber = 1;
};

} // namespace orvane
