/*
 * Joins batches by adding the other's records behind those already held, so earlier results keep
 * their place. Project names are merged by key, and the last batch appended decides a key that
 * both hold.
 */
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

void AgentBatch::append(AgentBatch&& other)
{
    // With nothing held yet the whole batch is taken over at once, which spares the
    // element-by-element work below.
    if (sessions.empty() && events.empty() && warnings.empty() && antigravityProjects.empty()) {
        *this = std::move(other);
        return;
    }
    sessions.insert(sessions.end(), std::make_move_iterator(other.sessions.begin()),
                    std::make_move_iterator(other.sessions.end()));
    events.insert(events.end(), std::make_move_iterator(other.events.begin()),
                  std::make_move_iterator(other.events.end()));
    warnings.insert(warnings.end(), std::make_move_iterator(other.warnings.begin()),
                    std::make_move_iterator(other.warnings.end()));
    for (auto& [key, name] : other.antigravityProjects) {
        // Map keys are const, so the key is copied and just the name is moved.
        antigravityProjects[key] = std::move(name);
    }
}

} // namespace orvane
