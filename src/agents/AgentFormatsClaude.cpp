#include "agents/AgentFormats.h"
#include "agents/RecordRules.h"

#include <string>
#include <unordered_map>

namespace orvane {
namespace {

using R = RecordRules;

constexpr std::int64_t hookVersion = 1;

struct TranscriptState
{
    std::optional<double> previous;
    // A message streamed over several records measures every record from the same start.
    std::unordered_map<std::string, double> starts;
    AgentBatch batch;
};

void readAssistant(simdjson::dom::element record, TranscriptState& state)
{
    const auto sessionID = R::text(record["sessionId"]);
    const auto message = R::object(record["message"]);
    if (!sessionID || !message) {
        return;
    }
    const auto messageID = R::text((*message)["id"]);
    const auto usage = R::object((*message)["usage"]);
    const auto time = R::stamp(record["timestamp"]);
    if (!messageID || !usage || !time) {
        return;
    }

    AgentSession session;
    session.source = AgentSource::claude;
    session.id = std::string(*sessionID);
    session.project = std::string(R::text(record["cwd"]).value_or(""));
    session.title = session.id;
    session.updated = *time;

    const auto fresh = R::count((*usage)["input_tokens"]);
    const auto read = R::count((*usage)["cache_read_input_tokens"]);
    const auto written = R::count((*usage)["cache_creation_input_tokens"]);
    const auto output = R::count((*usage)["output_tokens"]);

    std::string id(*messageID);
    std::optional<double> start = state.previous;
    if (const auto known = state.starts.find(id); known != state.starts.end()) {
        start = known->second;
    } else if (start) {
        state.starts.emplace(id, *start);
    }

    AgentEvent event {session,
                      std::move(id),
                      *time,
                      R::model((*message)["model"]),
                      TokenUsage::clamped(fresh + read + written, read, output, 0),
                      start ? std::optional<double>(*time - *start) : std::nullopt};
    state.batch.sessions.push_back(std::move(session));
    state.batch.events.push_back(std::move(event));
    state.previous = time;
}

} // namespace

AgentBatch AgentFormats::claudeTranscript(Records records)
{
    TranscriptState state;
    for (const auto& record : records) {
        const auto type = R::text(record["type"]);
        if (type == "user") {
            state.previous = R::stamp(record["timestamp"]);
        } else if (type == "assistant") {
            readAssistant(record, state);
        }
    }
    return std::move(state.batch);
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
