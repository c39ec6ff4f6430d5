/*
 * Marks each OpenCode session of the batch running or idle and remembers in starts when its run
 * began. An idle pass erases the entry, so the next run gets a new start; entries of sessions
 * outside the batch stay.
 */
#include "agents/OpenCodeBusySince.h"

#include <algorithm>

namespace orvane {
namespace {

// A run starts after the newest record it already has, never at the same instant.
constexpr double afterLastEvent = 0.0001;

bool running(const std::map<std::string, std::string>& types, const std::string& id)
{
    const auto found = types.find(id);
    // A retry belongs to the same run and keeps its start.
    return found != types.end() && (found->second == "busy" || found->second == "retry");
}

double latestEvent(const AgentBatch& batch, const std::string& id)
{
    double latest = 0;
    for (const auto& event : batch.events) {
        if (event.session.id == id) {
            latest = std::max(latest, event.timestamp);
        }
    }
    return latest + afterLastEvent;
}

} // namespace

void OpenCodeBusySince::apply(const std::map<std::string, std::string>& types, AgentBatch& batch, double now)
{
    for (auto& session : batch.sessions) {
        if (session.source != AgentSource::opencode) {
            continue;
        }
        session.running = running(types, session.id);
        if (!*session.running) {
            starts.erase(session.id);
            continue;
        }
        const auto [entry, added] = starts.try_emplace(session.id, 0);
        if (added) {
            // With now 100 and the newest event at 100.5, the run starts at 100.5001; without
            // events, now wins.
            entry->second = std::max(now, latestEvent(batch, session.id));
        }
        session.started = entry->second;
        session.updated = std::max(session.updated, now);
    }
}

} // namespace orvane
