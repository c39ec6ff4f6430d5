#pragma once

#include "platform/NoticeSubscription.h"

#include <cstdint>
#include <functional>

namespace orvane {

// The desktop's compositing manager, which alone can show translucent windows and blur behind them.
class DesktopCompositor
{
public:
    virtual ~DesktopCompositor() = default;

    virtual bool running() const = 0;
    // Whether the running compositor blurs behind the windows that ask for it (requestBlurBehind).
    // Others may blur by rules of their own, which no window can learn of: they count as not blurring.
    virtual bool blursBehind() const = 0;
    // Asks compositors that blur on request to blur what lies behind the whole window; others blur
    // by their own rules or not at all.
    virtual void requestBlurBehind(std::uint64_t window) = 0;
    // Asks the compositor to draw its shadow under the window, or not to. A compositor that draws
    // no shadows, or draws them by its own rules, ignores it.
    virtual void setShadow(std::uint64_t window, bool shadow) = 0;
    // Told on the main thread whenever a compositor starts or stops, or its blur comes or goes.
    [[nodiscard]] virtual NoticeSubscription subscribeChange(std::function<void()> receiver) = 0;
};

} // namespace orvane
