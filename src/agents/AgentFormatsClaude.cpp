#include "agents/AgentFormats.h"
#include "agents/ClaudeTranscriptReader.h"
#include "agents/RecordRules.h"

#include <simdjson.h>

#include <string>

namespace orvane {
namespace {

using R = RecordRules;

constexpr std::int64_t hookVersion = 1;

} // namespace

AgentBatch AgentFormats::claudeTranscript(Records records)
{
    ClaudeTranscriptReader reader;
    for (const auto& record : records) {
        reader.read(record);
    }
    return std::move(reader).finish();
}

std::optional<AgentSession> AgentFormats::claudeRuntime(simdjson::dom::element record)
{
    // Only a JSON integer counts: simdjson refuses a floating 1.0 or a boolean as an int64.
    std::int64_t version = 0;
    if (record["orvaneHookVersion"].get(version) != simdjson::SUCCESS || version != hookVersion) {
        return std::nullopt;
    }
    const auto sessionID = R::text(record["sessionId"]);
    const auto updated = R::number(record["timestamp"]);
    bool running = false;
    if (!sessionID || !updated || record["running"].get(running) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    AgentSession session;
    session.source = AgentSource::claude;
    session.id = std::string(*sessionID);
    session.project = std::string(R::text(record["cwd"]).value_or(""));
    session.title = session.id;
    session.updated = *updated;
    session.running = running;
    session.started = R::number(record["started"]);
    return session;
}

} // namespace orvane
