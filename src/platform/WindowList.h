#pragma once

#include "platform/NoticeSubscription.h"
#include "platform/WindowInfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

// The desktop's top-level windows. Desktop elements (the desktop window, docks, panels) are never
// listed. An unreadable list is empty.
class WindowList
{
public:
    virtual ~WindowList() = default;

    // Front to back; with onScreenOnly, only the windows on screen now, else every window.
    virtual std::vector<WindowInfo> windows(bool onScreenOnly) const = 0;
    // The entry of one window, on screen or not; none when no such window exists.
    virtual std::optional<WindowInfo> window(std::uint32_t number) const = 0;
    // Tells the receiver, on the main thread, whenever what the list holds may have changed; none
    // when this list cannot tell, and its readers must look again to find out.
    [[nodiscard]] virtual std::optional<NoticeSubscription> subscribeChange(std::function<void()> receiver) const
    {
        (void)receiver;
        return std::nullopt;
    }
};

} // namespace orvane
