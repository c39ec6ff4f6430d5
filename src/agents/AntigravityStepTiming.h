#pragma once

namespace orvane {

// When one Antigravity step began and how long it took, in seconds.
struct AntigravityStepTiming
{
    double started = 0;
    double duration = 0;

    bool operator==(const AntigravityStepTiming&) const = default;
};

} // namespace orvane
