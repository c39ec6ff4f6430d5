/*
 * Walks an export from resources through scopes to log records and keeps the API requests of
 * Cowork resources. Attribute lists are unwrapped into maps, and a record's map is laid over its
 * resource's, so a request can take its session, model or folder from either level. Each accepted
 * record adds one session and one event, so a session with three requests appears three times. The
 * maps hold views into the parsed export, which must stay alive throughout; the batch receives
 * copies of the texts.
 */
#include "agents/AgentFormats.h"
#include "agents/RecordRules.h"

#include <simdjson.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace orvane {
namespace {

using R = RecordRules;
using simdjson::dom::element;

// Brings Unix nanoseconds to seconds: 1500000000 becomes 1.5.
constexpr double nanosecondsPerSecond = 1e9;

// An attribute value with its OTLP wrapping taken off: a value as written, a list, or null.
struct PlainValue
{
    // Set for a single value; a wrapped list leaves it empty and fills the items instead.
    std::optional<element> raw;
    std::vector<PlainValue> items;
    bool list = false;

    // An absent value is passed on as a missing field, so the reading rules need no separate case
    // for it.
    R::Value value() const { return raw ? R::Value(element(*raw)) : R::Value(simdjson::NO_SUCH_FIELD); }
    std::optional<std::string_view> text() const { return R::text(value()); }
};

// Attribute names point into the export's document, which outlives every use here.
using Attributes = std::unordered_map<std::string_view, PlainValue>;

// An array expected to hold objects reads as empty when anything in it is not an object.
std::vector<element> objects(const R::Value& value)
{
    std::vector<element> result;
    const auto array = R::array(value);
    if (!array) {
        return result;
    }
    for (const auto item : *array) {
        if (!item.is_object()) {
            // One stray item discards those already gathered as well: an object followed by a
            // number gives an empty list.
            return {};
        }
        result.push_back(item);
    }
    return result;
}

// Takes lists apart recursively, so nested lists are unwrapped too. The scalar keeps its JSON
// type: {"intValue": "5"} gives the text "5", not a number. A value that is no object is kept as
// written, and an object without a known wrapper gives null.
PlainValue unwrap(element value)
{
    PlainValue plain;
    if (!value.is_object()) {
        plain.raw = value;
        return plain;
    }
    if (const auto values = R::array(value["arrayValue"]["values"])) {
        plain.list = true;
        for (const auto item : *values) {
            plain.items.push_back(unwrap(item));
        }
        return plain;
    }
    for (const char* key : {"stringValue", "intValue", "doubleValue", "boolValue"}) {
        element scalar;
        if (value[key].get(scalar) == simdjson::SUCCESS) {
            plain.raw = scalar;
            return plain;
        }
    }
    return plain;
}

Attributes attributes(const R::Value& list)
{
    Attributes result;
    for (const auto entry : objects(list)) {
        const auto key = R::text(entry["key"]);
        element value;
        if (key && entry["value"].get(value) == simdjson::SUCCESS) {
            // When a key is repeated, the last usable entry wins.
            result[*key] = unwrap(value);
        }
    }
    return result;
}

// A record's own attributes laid over those of its resource.
class MergedAttributes
{
public:
    MergedAttributes(const Attributes& resource, const Attributes& record)
        : resource(resource)
        , record(record)
    {
    }

    const PlainValue* find(std::string_view name) const
    {
        // Presence decides, not content: a record attribute that unwraps to null still hides the
        // resource's value.
        if (const auto found = record.find(name); found != record.end()) {
            return &found->second;
        }
        if (const auto found = resource.find(name); found != resource.end()) {
            return &found->second;
        }
        return nullptr;
    }

    R::Value value(std::string_view name) const
    {
        const auto* found = find(name);
        return found ? found->value() : R::Value(simdjson::NO_SUCH_FIELD);
    }

    std::optional<std::string_view> text(std::string_view name) const
    {
        const auto* found = find(name);
        return found ? found->text() : std::nullopt;
    }

private:
    // Both maps are held by reference and must outlive this object.
    const Attributes& resource;
    const Attributes& record;
};

// Looks for the name in the attributes, then in the record's own field, and finally takes the
// body's text.
std::string_view eventName(element record, const MergedAttributes& merged)
{
    if (const auto name = merged.text("event.name")) {
        return *name;
    }
    if (const auto name = R::text(record["eventName"])) {
        return *name;
    }
    element body;
    if (record["body"].get(body) == simdjson::SUCCESS) {
        return unwrap(body).text().value_or("");
    }
    return "";
}

std::optional<double> time(element record, const MergedAttributes& merged)
{
    if (const auto stamp = R::stamp(merged.value("event.timestamp"))) {
        return stamp;
    }
    // Nanoseconds come as a number or a numeric text; a boolean is no time here.
    const auto nanoseconds = record["timeUnixNano"];
    // The error test must come first, because value_unsafe may be called just on a result that
    // holds a value.
    if (nanoseconds.error() || nanoseconds.value_unsafe().is_bool()) {
        return std::nullopt;
    }
    const auto value = R::number(nanoseconds);
    return value ? std::optional<double>(*value / nanosecondsPerSecond) : std::nullopt;
}

// The first of the host paths, when they are a non-empty list of texts.
std::optional<std::string_view> firstHostPath(const PlainValue* paths)
{
    if (!paths) {
        return std::nullopt;
    }
    // Collects the paths from either form, an OTLP list or a plain JSON array, so that the check
    // below covers both.
    std::vector<std::optional<std::string_view>> texts;
    if (paths->list) {
        for (const auto& item : paths->items) {
            texts.push_back(item.text());
        }
    } else if (const auto array = R::array(paths->value())) {
        for (const auto item : *array) {
            texts.push_back(R::text(R::Value(element(item))));
        }
    }
    // A single entry that is not text rules out the whole list, even when the first path is
    // readable.
    for (const auto& text : texts) {
        if (!text) {
            return std::nullopt;
        }
    }
    return texts.empty() ? std::nullopt : texts.front();
}

// The working folder goes before the first host path, and that before the project path; with none
// of them the project is empty.
std::string project(const MergedAttributes& merged)
{
    if (const auto cwd = merged.text("cwd")) {
        return std::string(*cwd);
    }
    if (const auto path = firstHostPath(merged.find("workspace.host_paths"))) {
        return std::string(*path);
    }
    return std::string(merged.text("project.path").value_or(""));
}

// Prefers the ids that came with the request. Without them the id is put together from session,
// time and sequence, where the sequence tells apart records of the same moment; if it is missing,
// the id ends with the slash.
std::string eventID(const MergedAttributes& merged, std::string_view sessionID, double time)
{
    if (const auto id = merged.text("request_id")) {
        return std::string(*id);
    }
    if (const auto id = merged.text("client_request_id")) {
        return std::string(*id);
    }
    std::string id = std::string(sessionID) + "/" + R::decimal(time) + "/";
    if (const auto* sequence = merged.find("event.sequence"); sequence && sequence->raw) {
        id += R::plainText(*sequence->raw);
    }
    return id;
}

void readRecord(element record, const Attributes& resource, AgentBatch& batch)
{
    const Attributes own = attributes(record["attributes"]);
    const MergedAttributes merged(resource, own);
    const auto name = eventName(record, merged);
    // Both spellings of the event name are accepted; any other record is left out.
    if (name != "api_request" && name != "claude_code.api_request") {
        return;
    }
    // Either may come from the resource level, but without a session and a time the record gives
    // nothing.
    const auto sessionID = merged.text("session.id");
    const auto t = time(record, merged);
    if (!sessionID || !t) {
        return;
    }

    AgentSession session;
    session.source = AgentSource::cowork;
    session.id = std::string(*sessionID);
    session.project = project(merged);
    session.title = session.id;
    session.updated = *t;

    const auto fresh = R::count(merged.value("input_tokens"));
    const auto read = R::count(merged.value("cache_read_tokens"));
    const auto written = R::count(merged.value("cache_creation_tokens"));
    const auto output = R::count(merged.value("output_tokens"));
    const auto milliseconds = R::number(merged.value("duration_ms"));

    // The event copies the session here, before it is moved into the batch. With 10 fresh, 80 read
    // and 5 written tokens the input is 95, of which 80 are cache reads; 2500 milliseconds become
    // 2.5 seconds. Reasoning is entered as 0.
    AgentEvent event {session,
                      eventID(merged, *sessionID, *t),
                      *t,
                      R::model(merged.value("model")),
                      TokenUsage::clamped(fresh + read + written, read, output, 0),
                      milliseconds ? std::optional<double>(*milliseconds / 1000) : std::nullopt};
    batch.sessions.push_back(std::move(session));
    batch.events.push_back(std::move(event));
}

} // namespace

AgentBatch AgentFormats::otlp(element exported)
{
    AgentBatch batch;
    for (const auto resourceLog : objects(exported["resourceLogs"])) {
        const Attributes resource = attributes(resourceLog["resource"]["attributes"]);
        const auto service = resource.find("service.name");
        // A resource without a service name is skipped like one of another service; the end test
        // has to precede the access.
        if (service == resource.end() || service->second.text() != "cowork") {
            continue;
        }
        for (const auto scope : objects(resourceLog["scopeLogs"])) {
            for (const auto record : objects(scope["logRecords"])) {
                readRecord(record, resource, batch);
            }
        }
    }
    return batch;
}

} // namespace orvane
