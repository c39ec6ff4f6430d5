/*
 * Runs hand-built record lists through AgentFormats::deepSeek and checks the sessions, events and
 * warnings in the batch that comes back. The tests build records with header, entry and usage;
 * read then dumps them one per line, lets JsonRecords parse that text and hands the parsed records
 * to the reader. The order of a list matters, because the reader carries the model, the title and
 * the step start forward from one record to later ones.
 */
#include "agents/AgentFormats.h"
#include "support/JsonRecords.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using nlohmann::json;
using testing::JsonRecords;

// Ends each record with a newline, the last one too, and gives empty text for an empty list. The
// header test also prints this text when a case fails.
std::string lines(const std::vector<json>& records)
{
    std::string text;
    for (const auto& record : records) {
        text += record.dump() + "\n";
    }
    return text;
}

// Values in extra replace defaults with the same key, so a test can spoil one field and keep the
// rest of the header valid.
json header(const json& extra = json::object())
{
    json record = {{"type", "session"}, {"id", "d1"}, {"version", 4}, {"cwd", "/w"}, {"createdAt", 50}};
    record.update(extra);
    return record;
}

// The two json arguments land at different levels: data is nested under its own key, while extra
// is merged into the record itself. The sequence number therefore belongs in extra, and the usage
// in data.
json entry(const std::string& type, double time, const json& data = json::object(), const json& extra = json::object())
{
    json record = {{"type", type}, {"time", time}, {"data", data}};
    record.update(extra);
    return record;
}

// The input side is fixed at 100 + 20 + 5 = 125 tokens, 20 of them cached, so tests vary just the
// output and reasoning counts.
json usage(int output, int reasoning = 0)
{
    return {{"inputTokens", 100},
            {"cacheReadTokens", 20},
            {"cacheWriteTokens", 5},
            {"outputTokens", output},
            {"reasoningTokens", reasoning}};
}

AgentBatch read(const std::vector<json>& records)
{
    const JsonRecords parsed(lines(records));
    return AgentFormats::deepSeek(parsed.records());
}

TEST(AgentFormatsDeepSeekTest, StepsModelsAndTitlesFollowTheRecords)
{
    // Of the six assistant records three become events: the message with seq 1, the attempt with
    // seq 2b and the message with seq 5.0. The others lack a sequence number, a usage or a data
    // object, and they are dropped without a warning.
    const auto batch = read({
        header(), entry("request/header", 99, {{"header", {{"config", {{"model", "deepseek-v4"}}}}}}),
        entry("step/start", 100), entry("assistant/message", 103.5, {{"usage", usage(80, 30)}}, {{"seq", 1}}),
        entry("session/title", 104, {{"title", "Fix it"}}),
        entry("assistant/attempt", 110,
              {{"stream",
                json::array({{{"chunk", {{"type", "usage"}, {"usage", usage(1)}}}},
                             {{"chunk", {{"type", "text"}}}},
                             {{"chunk", {{"type", "usage"}, {"usage", usage(2)}}}},
                             7})}},
              {{"seq", "2b"}}),
        entry("request/context", 111, {{"model", "deepseek-lite"}}),
        entry("assistant/message", 112, {{"usage", usage(5)}}), // no seq
        entry("assistant/message", 113, json::object(), {{"seq", 4}}), // no usage
        entry("assistant/message", 114, {{"usage", usage(6)}}, {{"seq", 5.0}}), // new model
        entry("assistant/message", 200, "not data", {{"seq", 6}}), // no data object
    });
    EXPECT_TRUE(batch.warnings.empty());
    ASSERT_EQ(batch.sessions.size(), 1u);
    // The update time is 114 and not 200, because the last record has text where its data object
    // belongs and does not move the session forward.
    EXPECT_EQ(batch.sessions[0], (AgentSession {AgentSource::deepseek, "d1", "/w", "Fix it", 114}));
    ASSERT_EQ(batch.events.size(), 3u);

    EXPECT_EQ(batch.events[0].id, "d1/1");
    // Input is the sum 100 + 20 + 5, with the cached 20 also listed apart. The output stays 80, so
    // the 30 reasoning tokens are taken as part of it and not added.
    EXPECT_EQ(batch.events[0].usage, (TokenUsage {125, 20, 80, 30}));
    // The step started at 100 and the message came at 103.5.
    EXPECT_EQ(batch.events[0].duration, 3.5);
    EXPECT_EQ(batch.events[0].model, "deepseek-v4");
    // The session as it stood at that record.
    EXPECT_EQ(batch.events[0].session.title, "d1");
    EXPECT_EQ(batch.events[0].session.updated, 103.5);

    EXPECT_EQ(batch.events[1].id, "d1/2b");
    // The stream holds two usage chunks with outputs 1 and 2, and the later one counts. The text
    // chunk and the bare number 7 are passed over.
    EXPECT_EQ(batch.events[1].usage.output, 2);
    // Measured from the same step start, 110 - 100: the earlier message did not use it up.
    EXPECT_EQ(batch.events[1].duration, 10);
    EXPECT_EQ(batch.events[1].session.title, "Fix it");

    // A numeric sequence of 5.0 is written as 5 in the id, while the text 2b above is taken as it
    // stands.
    EXPECT_EQ(batch.events[2].id, "d1/5");
    EXPECT_EQ(batch.events[2].model, "deepseek-lite");
}

TEST(AgentFormatsDeepSeekTest, HeaderMustBeVersionFour)
{
    const std::string versionWarning = "DeepSeek 仅支持 v4 导出记录";
    // The cases are an empty list, a wrong version, a wrong record type, an id that is a number,
    // and a version text that is not a whole 4.
    const std::vector<std::vector<json>> refused = {
        {},
        {header({{"version", 3}}), entry("assistant/message", 1, {{"usage", usage(1)}}, {{"seq", 1}})},
        {header({{"type", "session/title"}})},
        {header({{"id", 4}})},
        {header({{"version", "4.5"}})},
    };
    for (const auto& records : refused) {
        // Comparing the whole batch shows that a refused list leaves one warning and nothing else,
        // even when a well-formed message follows the bad header.
        EXPECT_EQ(read(records), (AgentBatch {{}, {}, {versionWarning}, {}})) << lines(records);
    }
    // The version is compared by value, so a floating 4.0 and the text 4 both pass, while 4.5
    // above is not cut down to 4.
    for (const json& version : {json(4.0), json("4")}) {
        EXPECT_EQ(read({header({{"version", version}})}).sessions.size(), 1u) << version;
    }
    // A header alone is enough for a session. Its creation time may be ISO text and serves as the
    // update time, and the id stands in for the missing title.
    const auto alone = read({header({{"createdAt", "2025-05-01T10:20:30Z"}})});
    EXPECT_EQ(alone.sessions,
              std::vector<AgentSession> {(AgentSession {AgentSource::deepseek, "d1", "/w", "d1", 1746094830})});
    EXPECT_TRUE(alone.events.empty());
}

TEST(AgentFormatsDeepSeekTest, SeededSessionSkipsInheritedHistory)
{
    const std::vector<json> records = {
        header({{"isSeeded", true}}),
        entry("session/title", 60, {{"title", "Inherited"}}),
        entry("step/start", 61),
        entry("assistant/message", 62, {{"usage", usage(1)}}, {{"seq", 1}}),
        entry("session/end-seed", 63, {{"inherited", true}}),
        entry("assistant/message", 70, {{"usage", usage(2)}}, {{"seq", 2}}),
    };
    const auto batch = read(records);
    // The message at 62 lies before the boundary at 63 and gives no event; the one at 70 does. The
    // title set before the boundary is still kept.
    ASSERT_EQ(batch.events.size(), 1u);
    EXPECT_EQ(batch.events[0].id, "d1/2");
    EXPECT_EQ(batch.events[0].duration, 9); // the inherited step start still counts
    EXPECT_EQ(batch.sessions[0].title, "Inherited");

    // Index 4 is the end-seed record. With inherited set to false it no longer marks the boundary,
    // and the whole list is refused rather than counting history that may belong to another
    // session.
    auto unbounded = records;
    unbounded[4]["data"]["inherited"] = false;
    EXPECT_EQ(read(unbounded), (AgentBatch {{}, {}, {"DeepSeek 分支记录缺少边界"}, {}}));

    // A boundary means nothing in a session that was not seeded.
    auto unseeded = records;
    // The text "true" is not the boolean true, so the session counts as unseeded and both messages
    // become events.
    unseeded[0]["isSeeded"] = "true";
    EXPECT_EQ(read(unseeded).events.size(), 2u);
}

} // namespace
} // namespace orvane
