/*
 * Checks the small record types that the agent readers share: source names and keys, the session's
 * project name and context, the event's speed, and the merging of batches. The values are built in
 * memory, with no files or parsing. Several of the results are keys or labels passed on to other
 * code, so the exact texts matter.
 */
#include "agents/AgentBatch.h"
#include "agents/AgentEvent.h"
#include "agents/AgentSession.h"
#include "agents/AgentSource.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(AgentSourceTest, RawValuesAreExactAndOrdered)
{
    // Pins both ends of the list, so adding a source before the first or after the last one fails
    // here. The loop then proves that each listed source survives the trip to its raw value and
    // back.
    EXPECT_EQ(AgentSources::allCases.front(), AgentSource::codex);
    EXPECT_EQ(AgentSources::allCases.back(), AgentSource::antigravity);
    for (AgentSource source : AgentSources::allCases) {
        EXPECT_EQ(AgentSources::fromRawValue(AgentSources::rawValue(source)), source);
    }
    // Near misses must not match: another case, a trailing blank, an empty text, and the word used
    // as key prefix, which is not itself a source.
    for (const char* raw : {"Codex", "codex ", "", "external"}) {
        EXPECT_FALSE(AgentSources::fromRawValue(raw)) << raw;
    }
    EXPECT_EQ(AgentSources::name(AgentSource::deepseek), "DeepSeek Harness");
    EXPECT_EQ(AgentSources::name(AgentSource::cowork), "Claude Cowork");
}

TEST(AgentSourceTest, SessionKeysPrefixEveryNonCodexSource)
{
    // A codex id is its own key; other sources get external, their raw value and the id, joined by
    // slashes. This keeps equal ids from different sources apart.
    EXPECT_EQ(AgentSources::sessionID(AgentSource::codex, "019a-thread"), "019a-thread");
    EXPECT_EQ(AgentSources::sessionID(AgentSource::opencode, "ses_1"), "external/opencode/ses_1");
    // An empty id is not refused: the key just ends in the slash.
    EXPECT_EQ(AgentSources::sessionID(AgentSource::opencode, ""), "external/opencode/");
    EXPECT_EQ(AgentSources::sessionID(AgentSource::claude, "abc"), "external/claude/abc");
}

TEST(AgentSessionTest, ProjectNamePrefersTheLabelEvenWhenEmpty)
{
    struct Case
    {
        std::string project;
        std::optional<std::string> label;
        std::string expected;
    };
    // An empty label and an absent one differ. The first case has an empty label, which wins over
    // the path and gives an empty name; with nullopt the name is the last part of the path, and a
    // trailing slash does not count.
    const Case cases[] = {
        {"/a/b", std::string(), ""},
        {"", std::nullopt, ""},
        {"/a/b", std::nullopt, "b"},
        {"/a/b/", std::nullopt, "b"},
        // A session started in the root folder is named after it, not left nameless.
        {"/", std::nullopt, "/"},
        {"antigravity-project:x", std::string("Shop"), "Shop"},
    };
    for (const auto& item : cases) {
        AgentSession session;
        session.project = item.project;
        session.projectLabel = item.label;
        EXPECT_EQ(session.projectName(), item.expected) << item.project;
    }
}

TEST(AgentSessionTest, ContextCarriesKeyAndRunningState)
{
    // The fields are filled by position: source, id, project, title, update time, running, running
    // since, label. Reordering the struct's members would change what this line means.
    AgentSession session {AgentSource::claude, "s1", "/work/app", "Fix it", 10, true, 5, std::nullopt};
    const ViewedContext context = session.context();
    EXPECT_EQ(context.threadID, "external/claude/s1");
    EXPECT_EQ(context.title, "Fix it");
    EXPECT_EQ(context.cwd, "/work/app");
    // With no label set, the name comes from the path /work/app.
    EXPECT_EQ(context.projectName, "app");
    EXPECT_FALSE(context.projectThreads);
    EXPECT_EQ(context.running, true);
    EXPECT_EQ(context.runningStartedAt, 5);
    EXPECT_FALSE(context.processLaunchedAt);
}

TEST(AgentEventTest, SpeedNeedsPositiveDurationAndOutput)
{
    AgentEvent event;
    event.usage.output = 500;
    // A new event has no duration, so there is no speed even with 500 output tokens. Zero is
    // refused as well, which avoids a division by zero.
    EXPECT_FALSE(event.speed());
    event.duration = 0;
    EXPECT_FALSE(event.speed());
    event.duration = 2.5;
    // 500 tokens / 2.5 s = 200 tokens per second.
    EXPECT_EQ(event.speed(), 200);
    event.usage.output = 0;
    EXPECT_FALSE(event.speed());
}

TEST(AgentBatchTest, AppendKeepsOrderAndLetsNewProjectNamesWin)
{
    AgentBatch batch;
    batch.warnings = {"first"};
    // The key k occurs in both batches and kept in just one, so the test covers replacing an entry
    // as well as leaving one alone.
    batch.antigravityProjects = {{"k", "Old"}, {"kept", "Mine"}};
    batch.sessions.push_back(AgentSession {AgentSource::claude, "a"});
    AgentBatch other;
    other.warnings = {"second", "third"};
    other.antigravityProjects = {{"k", "New"}};
    other.sessions.push_back(AgentSession {AgentSource::opencode, "b"});

    batch.append(other);

    EXPECT_EQ(batch.warnings, (std::vector<std::string> {"first", "second", "third"}));
    ASSERT_EQ(batch.sessions.size(), 2u);
    // The appended session comes after the one already there.
    EXPECT_EQ(batch.sessions[1].id, "b");
    EXPECT_EQ(batch.antigravityProjects.at("k"), "New");
    EXPECT_EQ(batch.antigravityProjects.at("kept"), "Mine");
}

} // namespace
} // namespace orvane
