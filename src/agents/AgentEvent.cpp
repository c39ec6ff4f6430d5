/*
 * Derives a response's speed: 300 output tokens in 1.5 seconds give 200.
 */
#include "agents/AgentEvent.h"

namespace orvane {

std::optional<double> AgentEvent::speed() const
{
    if (!duration || *duration <= 0 || usage.output <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(usage.output) / *duration;
}

} // namespace orvane
