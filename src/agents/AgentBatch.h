#pragma once

#include "agents/AgentEvent.h"
#include "agents/AgentSession.h"

#include <map>
#include <string>
#include <vector>

namespace orvane {

// What one reading pass found: sessions, events, user-visible warnings and Antigravity project names.
struct AgentBatch
{
    std::vector<AgentSession> sessions;
    std::vector<AgentEvent> events;
    std::vector<std::string> warnings;
    std::map<std::string, std::string> antigravityProjects;

    // Appends the other batch in its order; its project names win over ours.
    void append(const AgentBatch& other);
    // The same, moving the other batch's records instead of copying them.
    void append(AgentBatch&& other);

    bool operator==(const AgentBatch&) const = default;
};

} // namespace orvane
