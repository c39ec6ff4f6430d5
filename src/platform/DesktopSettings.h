#pragma once

#include <functional>

namespace orvane {

// The desktop's own look and motion settings, which the panel follows when its host has none.
class DesktopSettings
{
public:
    virtual ~DesktopSettings() = default;

    // May be asked on any thread.
    virtual bool darkAppearance() const = 0;
    // The desktop turned animations off: changes fade instead of moving.
    virtual bool reduceMotion() const = 0;
    // Called on the main queue after either setting changed. Set it on the main thread; a later
    // handler replaces the earlier one.
    virtual void setChangeHandler(std::function<void()> handler) = 0;
};

} // namespace orvane
