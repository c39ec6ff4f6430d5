#pragma once

#include "agents/AgentBatch.h"

#include <map>
#include <string>

namespace orvane {

// When each OpenCode session's current busy run began, kept by the reading pass from one pass to
// the next so that a run's start stays where it was first seen.
struct OpenCodeBusySince
{
    // OpenCode session id → start of its busy run, seconds since 1970.
    std::map<std::string, double> starts;

    // Gives every OpenCode session of the batch a known running state from the server's status
    // types (session id → type; a session the reply leaves out is idle). A running session gets
    // the start of its run, and its update time moves up to now so it sorts as the newest.
    void apply(const std::map<std::string, std::string>& types, AgentBatch& batch, double now);

    bool operator==(const OpenCodeBusySince&) const = default;
};

} // namespace orvane
