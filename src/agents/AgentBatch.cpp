#include "agents/AgentBatch.h"

namespace orvane {

void AgentBatch::append(const AgentBatch& other)
{
    sessions.insert(sessions.end(), other.sessions.begin(), other.sessions.end());
    events.insert(events.end(), other.events.begin(), other.events.end());
    warnings.insert(warnings.end(), other.warnings.begin(), other.warnings.end());
    for (const auto& [key, name] : other.antigravityProjects) {
        antigravityProjects[key] = name;
    }
}

} // namespace orvane
