#pragma once

#include "agents/AgentSession.h"
#include "agents/TokenUsage.h"

#include <optional>
#include <string>

namespace orvane {

// One model response with its own token counts (not running totals).
struct AgentEvent
{
    AgentSession session;
    std::string id;
    double timestamp = 0;
    std::string model;
    TokenUsage usage;
    std::optional<double> duration;

    // Output tokens per second, when both the duration and the output are positive.
    std::optional<double> speed() const;

    bool operator==(const AgentEvent&) const = default;
};

} // namespace orvane
