#pragma once

#include "platform/NoticeSubscription.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orvane {

// The stacking order of our own top-level windows among the desktop's. Windows are the desktop's
// own window ids; hosts are window-list numbers.
class WindowOrdering
{
public:
    virtual ~WindowOrdering() = default;

    // Puts our window directly above the host window, whatever else is on top.
    virtual void placeAbove(std::uint64_t window, std::uint32_t host) = 0;
    // Puts our window above every other window.
    virtual void bringToFront(std::uint64_t window) = 0;
    // Puts our window directly under the lowest of these other windows of ours (menus, popups, tool
    // tips, dialogs) when it stands above it, so that they stay over it.
    virtual void keepUnder(std::uint64_t window, const std::vector<std::uint64_t>& over) = 0;
    // Another window was raised, lowered, mapped or moved; our own restacking is no notice. On the
    // main thread.
    [[nodiscard]] virtual NoticeSubscription subscribeStackingChange(std::function<void()> receiver) = 0;
};

} // namespace orvane
