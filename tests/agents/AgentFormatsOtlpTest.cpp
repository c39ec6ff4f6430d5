/*
 * Builds OTLP log exports as JSON and checks which log records AgentFormats::otlp turns into
 * events, and with what values. The helpers text, attribute and exportOf assemble the nested
 * layout, and coworkResource adds the service name that the reader demands. The class Otlp then
 * dumps the export, parses it with simdjson and passes it to the reader. Values can stand on the
 * record, in its attributes or on the resource, so much of the testing is about which place wins.
 */
#include "agents/AgentFormats.h"

#include <gtest/gtest.h>

#include <simdjson.h>

#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using nlohmann::json;

// OTLP wraps a value in an object whose key names its type; this is the wrapper for text. Other
// types are written out where they are used.
json text(const std::string& value)
{
    return {{"stringValue", value}};
}

json attribute(const std::string& key, const json& value)
{
    return {{"key", key}, {"value", value}};
}

// Puts the records under a single resource and a single scope. The records argument must already
// be an array.
json exportOf(const json& resourceAttributes, const json& records)
{
    return {{"resourceLogs",
             json::array({{{"resource", {{"attributes", resourceAttributes}}},
                           {"scopeLogs", json::array({{{"logRecords", records}}})}}})}};
}

// Takes extra by value, so the caller's array is left alone when the service name is appended.
json coworkResource(json extra = json::array())
{
    extra.push_back(attribute("service.name", text("cowork")));
    return extra;
}

// Keeps the parser alive while the reader walks the document, which points into the parser's
// memory. Tests go on using the batch after a temporary Otlp is gone, so the batch must not refer
// to that memory.
class Otlp
{
public:
    AgentBatch read(const json& exported) { return AgentFormats::otlp(parser.parse(exported.dump()).value()); }

private:
    simdjson::dom::parser parser;
};

TEST(AgentFormatsOtlpTest, ApiRequestBecomesCoworkEvent)
{
    // The record has no name or time of its own, so both come from attributes. Integers appear as
    // text and as numbers, and one count is a double, since the reader must take all three forms.
    const json record = {
        {"attributes",
         json::array({attribute("event.name", text("claude_code.api_request")), attribute("session.id", text("s1")),
                      attribute("event.timestamp", text("2025-05-01T10:20:30.5Z")),
                      attribute("workspace.host_paths",
                                {{"arrayValue", {{"values", json::array({text("/w/a"), text("/w/b")})}}}}),
                      attribute("request_id", text("req_1")), attribute("input_tokens", {{"intValue", "1500"}}),
                      attribute("cache_read_tokens", {{"intValue", 200}}),
                      attribute("cache_creation_tokens", {{"doubleValue", 300.0}}),
                      attribute("output_tokens", {{"intValue", "40"}}), attribute("model", text("claude-sonnet-5-5")),
                      attribute("duration_ms", {{"intValue", "2500"}})})}};
    const auto batch = Otlp().read(exportOf(coworkResource(), json::array({record})));
    ASSERT_EQ(batch.events.size(), 1u);
    const auto& event = batch.events[0];
    // The first of the two host paths becomes the project, the session id doubles as the title,
    // and the event time is also the update time.
    const AgentSession session {AgentSource::cowork, "s1", "/w/a", "s1", 1746094830.5};
    EXPECT_EQ(batch.sessions, std::vector<AgentSession> {session});
    EXPECT_EQ(event.session, session);
    EXPECT_EQ(event.id, "req_1");
    // Input is 1500 + 200 + 300, so cache reads and cache creation are both counted in, and the
    // reads are listed again as cached.
    EXPECT_EQ(event.usage, (TokenUsage {2000, 200, 40, 0}));
    EXPECT_EQ(event.model, "claude-sonnet-5-5");
    // Durations arrive in milliseconds and are kept in seconds, here 2500 / 1000.
    EXPECT_EQ(event.duration, 2.5);
}

TEST(AgentFormatsOtlpTest, OnlyCoworkResourcesAreRead)
{
    const json record = {{"eventName", "claude_code.api_request"},
                         {"timeUnixNano", "12500000000"},
                         {"attributes", json::array({attribute("session.id", text("s1"))})}};
    Otlp otlp;
    // Shows first that the record is accepted under the right resource. The empty results below
    // are then due to the resource and not to the record.
    EXPECT_EQ(otlp.read(exportOf(coworkResource(), json::array({record}))).events.size(), 1u);
    // The name must match exactly: another service, a capital letter or no service name at all
    // shuts the resource out.
    const json others[] = {
        json::array({attribute("service.name", text("claude-code"))}),
        json::array({attribute("service.name", text("Cowork"))}),
        json::array(),
    };
    for (const auto& resource : others) {
        EXPECT_TRUE(otlp.read(exportOf(resource, json::array({record}))).events.empty()) << resource.dump();
    }
    // One element that is no object empties the whole list.
    auto mixed = exportOf(coworkResource(), json::array({record}));
    mixed["resourceLogs"].push_back(7);
    EXPECT_TRUE(otlp.read(mixed).events.empty());
    EXPECT_TRUE(otlp.read(json::object()).events.empty());
}

TEST(AgentFormatsOtlpTest, NamesTimesAndIdsFallBackInOrder)
{
    // A session id on the resource is the default for its records; the second record below
    // replaces it with its own.
    const json resource = coworkResource(json::array({attribute("session.id", text("s"))}));
    const json records = json::array({
        // eventName, nanoseconds as text, a sequence number: the id is built.
        {{"eventName", "api_request"},
         {"timeUnixNano", "12000000000"},
         {"attributes", json::array({attribute("event.sequence", {{"intValue", 7}})})}},
        // Name from the body, no sequence: the id ends in the slash; the session is overridden.
        {{"body", text("claude_code.api_request")},
         {"timeUnixNano", 12500000000.0},
         {"attributes",
          json::array({attribute("session.id", text("own")), attribute("cwd", text("/c")),
                       attribute("project.path", text("/p"))})}},
        // A millisecond event time wins over the record time; the client id serves as id.
        {{"eventName", "api_request"},
         {"timeUnixNano", "1"},
         {"attributes",
          json::array({attribute("event.timestamp", {{"intValue", "1700000000000"}}),
                       attribute("client_request_id", text("c1")), attribute("project.path", text("/p")),
                       attribute("duration_ms", {{"intValue", -4}})})}},
        // Skipped: another event name, a negative time, no time at all.
        {{"eventName", "user_prompt"}, {"timeUnixNano", "1"}},
        {{"eventName", "api_request"}, {"timeUnixNano", "-1"}},
        {{"eventName", "api_request"}, {"timeUnixNano", true}},
        {{"attributes", json::array({attribute("event.name", text("api_request"))})}, {"eventName", "other"}},
    });
    const auto batch = Otlp().read(exportOf(resource, records));
    ASSERT_EQ(batch.events.size(), 3u);
    // A built id joins session, time in seconds and sequence with slashes. 12000000000 ns are 12
    // s, and a whole time keeps its .0, so a change in number formatting would change the ids.
    EXPECT_EQ(batch.events[0].id, "s/12.0/7");
    EXPECT_EQ(batch.events[0].timestamp, 12.0);
    EXPECT_EQ(batch.events[0].model, "未记录模型");
    EXPECT_EQ(batch.events[0].session.project, "");
    EXPECT_EQ(batch.events[1].id, "own/12.5/");
    EXPECT_EQ(batch.events[1].session.id, "own");
    // The second record has both cwd and project.path, and cwd comes first.
    EXPECT_EQ(batch.events[1].session.project, "/c");
    EXPECT_EQ(batch.events[2].id, "c1");
    // The event time of 1700000000000 is read as milliseconds, and the record's own time of one
    // nanosecond is ignored.
    EXPECT_EQ(batch.events[2].timestamp, 1700000000);
    EXPECT_EQ(batch.events[2].session.project, "/p");
    // A negative duration of -4 is dropped, but the event is kept.
    EXPECT_EQ(batch.events[2].duration, std::nullopt);
    // The events belong to two session ids, s and own, yet there are three sessions: the reader
    // adds one per event and does not merge them.
    EXPECT_EQ(batch.sessions.size(), 3u);
}

TEST(AgentFormatsOtlpTest, AttributeValuesUnwrap)
{
    const auto projectOf = [](const json& hostPaths, const json& extra = json::array()) {
        json attributes
            = json::array({attribute("event.name", text("api_request")), attribute("session.id", text("s")),
                           attribute("event.timestamp", {{"intValue", 5}}),
                           attribute("project.path", text("/fallback")), attribute("workspace.host_paths", hostPaths)});
        for (const auto& item : extra) {
            attributes.push_back(item);
        }
        const auto batch = Otlp().read(exportOf(coworkResource(), json::array({{{"attributes", attributes}}})));
        return batch.events.empty() ? std::string("<none>") : batch.events[0].session.project;
    };
    EXPECT_EQ(projectOf({{"arrayValue", {{"values", json::array({text("/a")})}}}}), "/a");
    // A plain JSON array passes through unwrapping unchanged.
    EXPECT_EQ(projectOf(json::array({"/plain"})), "/plain");
    // One value that is not text spoils the whole list, even though the first path is good. An
    // empty list and an unsupported value type fall back in the same way.
    EXPECT_EQ(projectOf({{"arrayValue", {{"values", json::array({text("/a"), {{"intValue", 1}}})}}}}), "/fallback");
    EXPECT_EQ(projectOf({{"arrayValue", {{"values", json::array()}}}}), "/fallback");
    EXPECT_EQ(projectOf({{"bytesValue", "AAAA"}}), "/fallback");
    // The later of two attributes with one name wins; entries without a text key are skipped.
    EXPECT_EQ(projectOf(json::array(),
                        json::array({attribute("cwd", text("/one")),
                                     attribute("cwd", text("/two")),
                                     {{"key", 3}, {"value", text("/three")}}})),
              "/two");
}

} // namespace
} // namespace orvane
