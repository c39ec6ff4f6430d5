/*
 * Builds one session and hands it to each message, which adds an event when it is a usable
 * assistant response. Sessions given as dictionaries are first written out as JSON text and parsed
 * again, so both ways in share the same reading rules. A session without an id gives an empty
 * batch, while unusable messages are just passed over.
 */
#include "agents/AgentFormats.h"
#include "agents/RecordRules.h"

#include <simdjson.h>

#include <nlohmann/json.hpp>
#include <string>

namespace orvane {
namespace {

using R = RecordRules;
using simdjson::dom::element;

void readMessage(element message, const AgentSession& session, AgentBatch& batch)
{
    // From here on the inner object stands for the message, so both forms are read by the same
    // lines.
    element info;
    if (message["info"].get(info) == simdjson::SUCCESS && info.is_object()) {
        message = info;
    }
    const auto id = R::text(message["id"]);
    const auto tokens = R::object(message["tokens"]);
    const auto created = R::stamp(message["time"]["created"]);
    if (R::text(message["role"]) != "assistant" || !id || !tokens || !created) {
        return;
    }
    // A response without a completion time is kept: it is dated by its creation and has no
    // duration.
    const auto completed = R::stamp(message["time"]["completed"]);

    // With 100 input, 30 cache reads, 20 cache writes, 50 output and 10 reasoning, the event gets
    // 150 input, 30 of them read from cache, and 60 output, 10 of them reasoning.
    const auto input = R::count((*tokens)["input"]);
    const auto output = R::count((*tokens)["output"]);
    const auto reasoning = R::count((*tokens)["reasoning"]);
    const auto read = R::count((*tokens)["cache"]["read"]);
    const auto written = R::count((*tokens)["cache"]["write"]);

    // OpenCode counts reasoning beside the output; ours is part of it.
    batch.events.push_back({session, std::string(*id), completed.value_or(*created), R::model(message["modelID"]),
                            TokenUsage::clamped(input + read + written, read, output + reasoning, reasoning),
                            completed ? std::optional<double>(*completed - *created) : std::nullopt});
}

} // namespace

AgentBatch AgentFormats::openCode(element session, simdjson::dom::array messages)
{
    AgentBatch batch;
    const auto id = R::text(session["id"]);
    if (!id) {
        return batch;
    }
    AgentSession record;
    record.source = AgentSource::opencode;
    record.id = std::string(*id);
    record.project = std::string(R::text(session["directory"]).value_or(""));
    const auto title = R::text(session["title"]);
    record.title = title ? std::string(*title) : record.id;
    record.updated = R::stamp(session["time"]["updated"]).value_or(0);
    for (const auto message : messages) {
        readMessage(message, record, batch);
    }
    // Moved last, because the messages above copy the session into their events.
    batch.sessions.push_back(std::move(record));
    return batch;
}

AgentBatch AgentFormats::openCode(const nlohmann::json& session, const nlohmann::json& messages,
                                  simdjson::dom::parser& parser)
{
    // Session and messages travel in one array because a parser holds one document at a time; a
    // second parse would invalidate the first result.
    nlohmann::json pair = nlohmann::json::array();
    pair.push_back(session);
    // Anything but an array is replaced by an empty one, so the session survives without its
    // messages.
    pair.push_back(messages.is_array() ? messages : nlohmann::json::array());
    // Database texts need not be valid UTF-8; replacing bad bytes keeps the dump from throwing.
    const auto text = pair.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    simdjson::dom::array parsed;
    if (parser.parse(text).get(parsed) != simdjson::SUCCESS) {
        return {};
    }
    simdjson::dom::array list;
    if (parsed.at(1).get(list) != simdjson::SUCCESS) {
        return {};
    }
    // Element 0 needs no check of its own, since element 1 was just found in the same array.
    return openCode(parsed.at(0).value_unsafe(), list);
}

} // namespace orvane
