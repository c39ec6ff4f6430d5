/*
 * Reads a JSON-lines file line by line and turns it into one batch. The first line that parses to
 * an object sets the path: DeepSeek records are collected for finish to convert together, while
 * other records go to the transcript and export readers at once.
 */
#include "agents/JsonLinesRecords.h"

#include "agents/AgentAdapters.h"
#include "agents/AgentFormats.h"
#include "agents/RecordLineHead.h"
#include "agents/RecordRules.h"

#include <simdjson.h>

namespace orvane {

JsonLinesRecords::JsonLinesRecords(simdjson::dom::parser& parser)
    : parser(parser)
{
}

JsonLinesRecords::JsonLinesRecords(JsonLinesRecords&&) noexcept = default;

// A saved State never comes from a DeepSeek export, so deepSeek stays false; once first is
// cleared, the type is not checked again.
JsonLinesRecords::JsonLinesRecords(simdjson::dom::parser& parser, State from)
    : parser(parser)
    , current(std::move(from))
{
}

JsonLinesRecords::~JsonLinesRecords() = default;

void JsonLinesRecords::read(std::string_view line, bool padded)
{
    if (line.empty() || line.size() > AgentAdapters::maximumLine) {
        return;
    }
    if (deepSeek) {
        readDeepSeek(line, padded);
        return;
    }
    if (!current.first && RecordLineHead::ignorable(line)) {
        return;
    }
    simdjson::dom::element record;
    if (parser.parse(line.data(), line.size(), !padded).get(record) != simdjson::SUCCESS || !record.is_object()) {
        return;
    }
    if (current.first) {
        current.first = false;
        deepSeek = RecordRules::text(record["type"]) == "session";
        if (deepSeek) {
            // The record just parsed lives in the shared parser, and the next parse would
            // overwrite it. The line is therefore parsed again into a document that is kept.
            readDeepSeek(line, padded);
            return;
        }
    }
    // Both readers must finish with the record before the next line reuses the parser.
    current.transcript.read(record);
    current.exports.append(AgentFormats::otlp(record));
}

void JsonLinesRecords::readDeepSeek(std::string_view line, bool padded)
{
    auto document = std::make_unique<simdjson::dom::document>();
    simdjson::dom::element record;
    if (parser.parse_into_document(*document, line.data(), line.size(), !padded).get(record) != simdjson::SUCCESS
        || !record.is_object()) {
        return;
    }
    documents.push_back(std::move(document));
    deepSeekRecords.push_back(record);
}

std::optional<JsonLinesRecords::State> JsonLinesRecords::state() const
{
    return deepSeek ? std::nullopt : std::optional(current);
}

AgentBatch JsonLinesRecords::finish() &&
{
    if (deepSeek) {
        return AgentFormats::deepSeek(deepSeekRecords);
    }
    AgentBatch batch = std::move(current.transcript).finish();
    batch.append(std::move(current.exports));
    return batch;
}

} // namespace orvane
