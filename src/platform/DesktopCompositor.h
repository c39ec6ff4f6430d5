#pragma once

#include <cstdint>

namespace orvane {

// The desktop's compositing manager, which alone can show translucent windows and blur behind them.
class DesktopCompositor
{
public:
    virtual ~DesktopCompositor() = default;

    virtual bool running() const = 0;
    // Asks compositors that blur on request to blur what lies behind the whole window; others blur
    // by their own rules or not at all.
    virtual void requestBlurBehind(std::uint64_t window) = 0;
};

} // namespace orvane
