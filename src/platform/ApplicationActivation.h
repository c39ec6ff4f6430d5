#pragma once

#include "platform/NoticeSubscription.h"
#include "platform/RunningApplication.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace orvane {

// Which application the user works in, and bringing one forward. Notices arrive on the main thread.
class ApplicationActivation
{
public:
    virtual ~ApplicationActivation() = default;

    // Brings every window of the application forward, its front window last so it ends up in front.
    virtual void activate(std::int32_t processID) = 0;
    // Brings this program itself forward; it counts as frontmost until another application comes
    // forward.
    virtual void activateOwnApplication() = 0;
    // Another application came to the front; none when the desktop cannot tell which.
    [[nodiscard]] virtual NoticeSubscription
    subscribeActivation(std::function<void(const std::optional<RunningApplication>&)> receiver)
        = 0;
    // The user switched to another virtual desktop.
    [[nodiscard]] virtual NoticeSubscription subscribeDesktopChange(std::function<void()> receiver) = 0;
};

} // namespace orvane
