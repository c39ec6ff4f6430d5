/*
 * Checks how AgentFormats::openCode turns one session object and its message list into a batch.
 * The first two tests pass nlohmann values together with a simdjson parser, and the last one
 * passes elements already parsed from an export file to another overload. Times may come in
 * seconds or milliseconds and leave in seconds, and the token parts are folded into the shared
 * TokenUsage counts.
 */
#include "agents/AgentFormats.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <simdjson.h>

#include <filesystem>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using nlohmann::json;

// These become 100 + 30 + 10 = 140 input tokens with 30 cached, and 50 + 20 = 70 output tokens
// with 20 reasoning.
const json tokens = {{"input", 100}, {"output", 50}, {"reasoning", 20}, {"cache", {{"read", 30}, {"write", 10}}}};

// A message that is complete apart from its times, so a test that passes a created time can expect
// an event from it.
json assistantMessage(const std::string& id, const json& time)
{
    return {{"role", "assistant"}, {"id", id}, {"modelID", "m1"}, {"tokens", tokens}, {"time", time}};
}

TEST(AgentFormatsOpenCodeTest, AssistantMessagesBecomeEvents)
{
    simdjson::dom::parser parser;
    const json session
        = {{"id", "ses_1"}, {"title", "Say hi"}, {"directory", "/w"}, {"time", {{"updated", 1700000000500}}}};
    // Messages come in two shapes, wrapped in info beside their parts or bare, and both are read.
    // The third is from the user, the fourth has no tokens and the fifth has no created time, so
    // none of these gives an event.
    const json messages = json::array({
        {{"info", assistantMessage("msg_1", {{"created", 1000}, {"completed", 1004}})}, {"parts", json::array()}},
        assistantMessage("msg_2", {{"created", 1000}}),
        {{"role", "user"}, {"id", "msg_3"}, {"tokens", tokens}, {"time", {{"created", 1000}}}},
        {{"role", "assistant"}, {"id", "msg_4"}, {"time", {{"created", 1000}}}},
        {{"role", "assistant"}, {"id", "msg_5"}, {"tokens", tokens}, {"time", {{"completed", 1000}}}},
        {{"role", "assistant"}, {"id", "msg_6"}, {"tokens", {{"output", 3}, {"cache", 9}}}, {"time", {{"created", 5}}}},
    });
    const auto batch = AgentFormats::openCode(session, messages, parser);

    // The update time 1700000000500 is taken as milliseconds and becomes 1700000000.5 seconds,
    // while small message times such as 1000 stay as they are.
    const AgentSession expected {AgentSource::opencode, "ses_1", "/w", "Say hi", 1700000000.5};
    EXPECT_EQ(batch.sessions, std::vector<AgentSession> {expected});
    ASSERT_EQ(batch.events.size(), 3u);
    EXPECT_EQ(batch.events[0].session, expected);
    EXPECT_EQ(batch.events[0].id, "msg_1");
    EXPECT_EQ(batch.events[0].usage, (TokenUsage {140, 30, 70, 20}));
    // The completion time is the timestamp when there is one, and the duration is 1004 - 1000.
    EXPECT_EQ(batch.events[0].timestamp, 1004);
    EXPECT_EQ(batch.events[0].duration, 4);
    EXPECT_EQ(batch.events[0].model, "m1");
    // Without a completion time the created time is used, and the duration stays unset instead of
    // becoming zero.
    EXPECT_EQ(batch.events[1].timestamp, 1000);
    EXPECT_EQ(batch.events[1].duration, std::nullopt);
    // The last message has no input count and a number where the cache object belongs. Both count
    // as zero, and the output of 3 is still kept.
    EXPECT_EQ(batch.events[2].usage, (TokenUsage {0, 0, 3, 0}));
    EXPECT_EQ(batch.events[2].model, "未记录模型");
    EXPECT_TRUE(batch.warnings.empty());
}

TEST(AgentFormatsOpenCodeTest, SessionDefaultsAndMissingId)
{
    simdjson::dom::parser parser;
    // A session needs no more than an id: the title falls back to it, the folder is empty and the
    // update time is 0.
    const auto bare = AgentFormats::openCode(json {{"id", "ses_2"}}, json::array(), parser);
    EXPECT_EQ(bare.sessions,
              std::vector<AgentSession> {(AgentSession {AgentSource::opencode, "ses_2", "", "ses_2", 0})});
    EXPECT_TRUE(bare.events.empty());

    // Without a session id nothing is returned, not even a warning, although the message itself is
    // complete.
    EXPECT_EQ(
        AgentFormats::openCode(json {{"title", "t"}}, json::array({assistantMessage("m", {{"created", 1}})}), parser),
        AgentBatch {});
    // Database texts can hold bytes that are not UTF-8; they must not stop the row.
    const auto odd = AgentFormats::openCode(json {{"id", "ses_3"}, {"title", std::string("bad \xff byte")}},
                                            json::array({assistantMessage("m", {{"created", 1}})}), parser);
    // By default nlohmann's dump throws on invalid UTF-8, so a strict dump on the way to the
    // parser would fail here. The title is not compared, which leaves open how the bad byte is
    // shown.
    ASSERT_EQ(odd.events.size(), 1u);
    EXPECT_EQ(odd.sessions[0].id, "ses_3");
}

TEST(AgentFormatsOpenCodeTest, RealExport)
{
    // The parsed document points into memory owned by the parser, so the parser must outlive it
    // and must not parse anything else in the meantime.
    simdjson::dom::parser parser;
    const auto text = testing::readFile(std::filesystem::path(ORVANE_FIXTURES) / "opencode/export.json");
    const auto document = parser.parse(text).value();
    const auto batch = AgentFormats::openCode(document["info"].value(), document["messages"].get_array().value());

    ASSERT_EQ(batch.sessions.size(), 1u);
    const auto& session = batch.sessions[0];
    EXPECT_EQ(session.id, "ses_d749ef2dbffenlfACnU2PgRc75");
    EXPECT_EQ(session.title, "Mock title: say hi");
    EXPECT_EQ(session.project, "/home/user/src/proj");
    EXPECT_DOUBLE_EQ(session.updated, 1797634728.686);

    ASSERT_EQ(batch.events.size(), 3u);
    EXPECT_EQ(batch.events[0].id, "msg_28b611142001nDTEJL4buP9F4x");
    EXPECT_EQ(batch.events[0].usage, (TokenUsage {1234, 112, 63, 7}));
    EXPECT_DOUBLE_EQ(batch.events[0].timestamp, 1797634724.899);
    // Doubles near 1.8 billion are about 2.4e-7 apart, so the difference of two such times can't
    // be compared exactly.
    EXPECT_NEAR(*batch.events[0].duration, 0.737, 1e-6);
    EXPECT_EQ(batch.events[0].model, "m1");

    // The export's session totals count reasoning beside the output; ours keep it inside.
    TokenUsage total;
    for (const auto& event : batch.events) {
        total.input += event.usage.input;
        total.cached += event.usage.cached;
        total.output += event.usage.output;
        total.reasoning += event.usage.reasoning;
    }
    // The cached 636 is added to the 6066 uncached tokens for 6702 input, and the 36 reasoning
    // tokens to 183 for 219 output.
    EXPECT_EQ(total, (TokenUsage {6066 + 636, 636, 183 + 36, 36}));
}

} // namespace
} // namespace orvane
