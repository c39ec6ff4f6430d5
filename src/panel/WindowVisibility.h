#pragma once

namespace orvane {

// The panel's fade in and out. Times are seconds on the caller's monotonic clock.
struct WindowVisibility
{
    static constexpr double duration = 0.22;

    // Whether the panel should be visible.
    bool target = false;
    // The opacity at which the current fade began.
    double startValue = 0;
    double startedAt = 0;
    // The current opacity, 0 to 1.
    double progress = 0;

    explicit WindowVisibility(double progress = 0);

    // The opacity at that time. A change of wish starts a new fade from wherever the old one had
    // got to; the call that changes it returns the old fade's value.
    double update(bool visible, double at);
    // Whether the panel must sit on the floating window level.
    bool needsFloating(bool followsWindow, bool onlyForeground) const;
};

} // namespace orvane
