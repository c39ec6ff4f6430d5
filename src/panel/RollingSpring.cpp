#include "panel/RollingSpring.h"

#include <cmath>

namespace orvane {

RollingSpring::RollingSpring()
{
    // The distance left is bounded by exp(-decay t) / sqrt(1 - ratio²); the natural frequency is
    // chosen so that bound reaches epsilon exactly at the settling duration.
    const double envelope = std::sqrt(1 - dampingRatio * dampingRatio);
    decay = std::log(1 / (epsilon * envelope)) / settlingDuration;
    const double natural = decay / dampingRatio;
    dampedFrequency = natural * envelope;
}

const RollingSpring& RollingSpring::shared()
{
    static const RollingSpring spring;
    return spring;
}

double RollingSpring::value(double elapsed) const
{
    if (elapsed <= 0) {
        return 0;
    }
    const double phase = dampedFrequency * elapsed;
    return 1 - std::exp(-decay * elapsed) * (std::cos(phase) + decay / dampedFrequency * std::sin(phase));
}

} // namespace orvane
