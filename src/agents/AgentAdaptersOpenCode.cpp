/*
 * Turns OpenCode's database into a batch of events and sessions, and lays the running states of a
 * configured server over the batch it is given, which stays untouched without one.
 */
#include "agents/AgentAdapters.h"
#include "agents/AgentFormats.h"
#include "agents/OpenCodeDatabase.h"
#include "agents/OpenCodeStatus.h"
#include "platform/Paths.h"

#include <nlohmann/json.hpp>

namespace orvane {

AgentBatch AgentAdapters::openCodeDatabase()
{
    const auto configured = configuration().openCodeDatabase;
    const auto database
        = configured ? expandedPath(*configured) : OpenCodeDatabase::defaultLocation(paths.applicationSupport());
    AgentBatch batch;
    for (auto& entry : OpenCodeDatabase::read(database)) {
        // One message at a time, as an export holding only it; of such a call only the events count.
        for (const auto& message : entry.messages) {
            // Needs the parser a pass holds, so it must run within one. Sessions parsed from a
            // single message are dropped; the entry's own goes in once below, even when it has no
            // messages.
            auto events = AgentFormats::openCode(entry.info, nlohmann::json::array({message}), *parser).events;
            batch.events.insert(batch.events.end(), std::make_move_iterator(events.begin()),
                                std::make_move_iterator(events.end()));
        }
        batch.sessions.push_back(std::move(entry.session));
    }
    return batch;
}

void AgentAdapters::applyOpenCodeStatus(AgentBatch& batch)
{
    if (const auto server = configuration().openCodeServer) {
        OpenCodeStatus::apply(*server, batch, busySince);
    }
}

} // namespace orvane
