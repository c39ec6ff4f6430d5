/*
 * Feeds small JSON-lines transcripts to AgentFormats::antigravityTranscript and checks the
 * sessions and events that come back. Each test starts from one complete response and changes
 * single fields, so a failure points at the field that was changed. The optional inputs beside the
 * transcript, namely a catalog session, step timings and model names by step, stay empty unless a
 * test is about them.
 */
#include "agents/AgentFormats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using nlohmann::json;

// Mixed case on purpose of the comparison: the expected ids must carry these letters unchanged.
constexpr const char* conversation = "AbC1d2e3-0000-4000-8000-000000000001";

// A finished model response, with whatever the case changes laid over it.
json response(const json& extra = json::object())
{
    json line
        = {{"source", "MODEL"},      {"type", "PLANNER_RESPONSE"}, {"status", "DONE"},     {"created_at", 1000.0},
           {"step_index", 3},        {"input_tokens", 1200},       {"output_tokens", 300}, {"cache_read_tokens", 800},
           {"thinking_tokens", 100}, {"model_name", "gemini-x"}};
    // update replaces or adds keys but cannot remove one: a null in extra stays in the line as
    // null. Cases about a missing key therefore erase it themselves.
    line.update(extra);
    return line;
}

std::string lines(const std::vector<json>& records)
{
    std::string text;
    for (const auto& record : records) {
        // dump() without an indent writes one line and escapes line breaks inside strings, so each
        // record stays a single line of the transcript.
        text += record.dump() + "\n";
    }
    return text;
}

// Runs records through the parser under the fixed conversation id. The defaults stand for a
// transcript with no catalog entry, no timings and no model names from elsewhere.
AgentBatch read(const std::vector<json>& records, const std::optional<AgentSession>& catalog = std::nullopt,
                const std::map<std::int64_t, AntigravityStepTiming>& timings = {},
                const std::map<std::int64_t, std::string>& models = {})
{
    return AgentFormats::antigravityTranscript(lines(records), conversation, catalog, timings, models);
}

AgentSession catalogSession(const std::string& title, double updated)
{
    // Filled by position, so a change in the order of AgentSession's members has to be followed
    // here. The id equals the transcript's, and the project differs from any cwd used below, which
    // shows where a result's project came from.
    return AgentSession {
        AgentSource::antigravity, conversation, "antigravity-project:p", title, updated, std::nullopt, std::nullopt,
        std::string("Shop")};
}

TEST(AgentFormatsAntigravityTest, FinishedResponsesBecomeEventsOfTheConversation)
{
    // Five lines, two events: the first gives only title and folder, the third is still running,
    // and the fourth comes from the user.
    const auto batch = read({
        {{"conversation_title", "Fix the build"}, {"cwd", "/work/app"}, {"source", "USER"}},
        response(),
        response({{"status", "RUNNING"}, {"created_at", 1001.0}}),
        response({{"source", "USER"}, {"created_at", 1002.0}}),
        response({{"step_index", 4}, {"created_at", "1970-01-01T00:20:00.5Z"}, {"cache_read_tokens", 1500}}),
    });
    ASSERT_EQ(batch.sessions.size(), 1u);
    const AgentSession& session = batch.sessions[0];
    EXPECT_EQ(session.id, conversation);
    EXPECT_EQ(session.title, "Fix the build");
    EXPECT_EQ(session.project, "/work/app");
    // 00:20:00.5 on the first day of 1970 is 20 * 60 + 0.5 = 1200.5 seconds, later than the first
    // response's 1000.
    EXPECT_EQ(session.updated, 1200.5);
    EXPECT_EQ(session.source, AgentSource::antigravity);
    ASSERT_EQ(batch.events.size(), 2u);
    // An event id is conversation, step and time in seconds, and a whole second keeps its ".0".
    EXPECT_EQ(batch.events[0].id, std::string(conversation) + "/3/1000.0");
    // The order is input, cached, output, thinking, unlike the order of the fields in response().
    EXPECT_EQ(batch.events[0].usage, (TokenUsage {1200, 800, 300, 100}));
    EXPECT_EQ(batch.events[0].model, "gemini-x");
    EXPECT_EQ(batch.events[0].session, session);
    EXPECT_EQ(batch.events[1].id, std::string(conversation) + "/4/1200.5");
    EXPECT_EQ(batch.events[1].usage.cached, 1200) << "cached is clamped to the input";
}

TEST(AgentFormatsAntigravityTest, LinesThatAreNoUsableResponse)
{
    struct Case
    {
        const char* why;
        json line;
        // What follows the conversation in the event's id, or nothing when the line must yield
        // neither event nor session.
        std::optional<std::string> id;
    };
    // The first case keeps 800 cached and 100 thinking tokens, so those alone do not make a usable
    // response. The step cases sit on either side of 2147483647, the largest signed 32-bit
    // integer. In the last one, 1700000000500 is read as milliseconds and becomes 1700000000.5
    // seconds.
    const std::vector<Case> cases = {
        {"no counts", response({{"input_tokens", 0}, {"output_tokens", nullptr}}), std::nullopt},
        {"output only", response({{"input_tokens", nullptr}, {"output_tokens", 5}}), "/3/1000.0"},
        {"fractional step", response({{"step_index", 4.5}}), std::nullopt},
        {"step too large", response({{"step_index", 2147483648.0}}), std::nullopt},
        {"largest step", response({{"step_index", 2147483647}}), "/2147483647/1000.0"},
        {"missing step",
         [] {
             // A step that is absent counts as 0, whereas one that is present but fractional
             // rejects the line.
             auto line = response();
             line.erase("step_index");
             return line;
         }(),
         "/0/1000.0"},
        {"no time", response({{"created_at", "yesterday"}}), std::nullopt},
        {"status missing",
         [] {
             // An absent status is not taken for "DONE".
             auto line = response();
             line.erase("status");
             return line;
         }(),
         std::nullopt},
        {"milliseconds", response({{"created_at", 1700000000500.0}}), "/3/1700000000.5"},
    };
    for (const auto& item : cases) {
        const auto batch = read({item.line});
        if (!item.id) {
            EXPECT_TRUE(batch.sessions.empty() && batch.events.empty()) << item.why;
            continue;
        }
        // ASSERT leaves the test here, before events[0] is read from an empty list.
        ASSERT_EQ(batch.events.size(), 1u) << item.why;
        EXPECT_EQ(batch.events[0].id, conversation + *item.id) << item.why;
    }
    // Broken and overlong lines are skipped, the others read.
    const std::string text = "{broken\n[1]\n\n" + response().dump() + "\n";
    // Broken JSON, an array in place of an object and an empty line come before the good response,
    // which must still be found.
    EXPECT_EQ(AgentFormats::antigravityTranscript(text, conversation, std::nullopt).events.size(), 1u);
}

TEST(AgentFormatsAntigravityTest, ModelsAndDurations)
{
    // Keyed by step index; 3 is the step response() uses.
    const std::map<std::int64_t, std::string> models = {{3, "from-database"}};
    // The response is at 1000.0, so this timing is 0.5 seconds away and is accepted, while the one
    // below is 2 seconds away and is not.
    const std::map<std::int64_t, AntigravityStepTiming> near = {{3, {1000.5, 7.0}}};
    const std::map<std::int64_t, AntigravityStepTiming> far = {{3, {1002.0, 7.0}}};
    struct Case
    {
        const char* why;
        json extra;
        // A reference, so the maps have to outlive the cases; they are declared before them for
        // that reason.
        const std::map<std::int64_t, AntigravityStepTiming>& timings;
        std::string model;
        std::optional<double> duration;
    };
    // A name in the line wins over the database's, and a number such as 7 is no name, so "model"
    // is tried next and cut from 200 to 120 characters. Of the durations, 0.15 is still accepted,
    // while 0.1 and 3600 give way to the step's timing, or to none if that is too far away.
    const std::vector<Case> cases = {
        {"own name and duration", {{"duration_seconds", 2.5}}, near, "gemini-x", 2.5},
        {"empty name: the database's", {{"model_name", ""}}, far, "from-database", std::nullopt},
        {"second choice",
         {{"model_name", 7}, {"model", std::string(200, 'm')}},
         far,
         std::string(120, 'm'),
         std::nullopt},
        {"short duration: the step's timing", {{"duration_seconds", 0.1}}, near, "gemini-x", 7.0},
        {"an hour: the step's timing", {{"duration_seconds", 3600}}, near, "gemini-x", 7.0},
        {"shortest duration", {{"duration_seconds", 0.15}}, far, "gemini-x", 0.15},
        {"timing too far away", {{"duration_seconds", 0.1}}, far, "gemini-x", std::nullopt},
    };
    for (const auto& item : cases) {
        const auto batch = read({response(item.extra)}, std::nullopt, item.timings, models);
        ASSERT_EQ(batch.events.size(), 1u) << item.why;
        EXPECT_EQ(batch.events[0].model, item.model) << item.why;
        EXPECT_EQ(batch.events[0].duration, item.duration) << item.why;
    }
    auto unnamed = response();
    unnamed.erase("model_name");
    // Neither the line nor the database names a model here, so the event gets the Chinese text of
    // InterfaceText::unknownModel.
    EXPECT_EQ(read({unnamed}).events[0].model, "未记录模型");
}

TEST(AgentFormatsAntigravityTest, CatalogEntryGivesTheSession)
{
    // The folder differs from the catalog's project, so taking it over would show in the checks
    // below.
    const json title = {{"conversation_title", "From the transcript"}, {"cwd", "/elsewhere"}};
    // A catalog entry titled with its own id takes the transcript's title; its project stays.
    auto batch = read({title, response()}, catalogSession(conversation, 10));
    ASSERT_EQ(batch.sessions.size(), 1u);
    EXPECT_EQ(batch.sessions[0].title, "From the transcript");
    EXPECT_EQ(batch.sessions[0].project, "antigravity-project:p");
    EXPECT_EQ(batch.sessions[0].projectLabel, "Shop");
    // The catalog's 10 is older than the response's 1000, and the later time wins.
    EXPECT_EQ(batch.sessions[0].updated, 1000.0);

    // The reverse case: a real title is kept, and 5000 is later than 1000.
    batch = read({title, response()}, catalogSession("Own title", 5000));
    EXPECT_EQ(batch.sessions[0].title, "Own title");
    EXPECT_EQ(batch.sessions[0].updated, 5000.0) << "a later catalog time stays";

    // Without a finished response there is no session, catalog or not.
    EXPECT_EQ(read({title, response({{"status", "RUNNING"}})}, catalogSession("Own title", 5000)), AgentBatch {});
}

} // namespace
} // namespace orvane
