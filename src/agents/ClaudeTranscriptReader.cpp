#include "agents/ClaudeTranscriptReader.h"

#include "agents/RecordRules.h"

#include <simdjson.h>

#include <string>

namespace orvane {
namespace {

using R = RecordRules;

} // namespace

void ClaudeTranscriptReader::read(simdjson::dom::element record)
{
    const auto type = R::text(record["type"]);
    if (type == "user") {
        previous = R::stamp(record["timestamp"]);
    } else if (type == "assistant") {
        readAssistant(record);
    }
}

AgentBatch ClaudeTranscriptReader::finish() &&
{
    return std::move(batch);
}

void ClaudeTranscriptReader::readAssistant(simdjson::dom::element record)
{
    // A forked session's file repeats its parent's earlier records under the fork's "sessionId";
    // those carry the parent as "requestSessionId". The session that made the request owns the
    // message, so the owner does not depend on which of the two files is read first.
    auto sessionID = R::text(record["requestSessionId"]);
    if (!sessionID) {
        sessionID = R::text(record["sessionId"]);
    }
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
    std::optional<double> start = previous;
    if (const auto known = starts.find(id); known != starts.end()) {
        start = known->second;
    } else if (start) {
        starts.emplace(id, *start);
    }

    AgentEvent event {session,
                      std::move(id),
                      *time,
                      R::model((*message)["model"]),
                      TokenUsage::clamped(fresh + read + written, read, output, 0),
                      start ? std::optional<double>(*time - *start) : std::nullopt};
    batch.sessions.push_back(std::move(session));
    batch.events.push_back(std::move(event));
    previous = time;
}

} // namespace orvane
