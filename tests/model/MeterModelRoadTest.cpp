#include "model/MeterModel.h"
#include "model/MeterModelHarness.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using testing::MeterModelHarness;

const std::filesystem::path fixtures = ORVANE_FIXTURES;

// The whole road of the application without a desktop: a fresh cache, a home holding Codex logs and
// Claude Code transcripts, a terminal window running Claude Code, and the snapshot the panel shows.
TEST(MeterModelRoadTest, RefreshAttachFollowAndPublishTheViewedSession)
{
    MeterModelHarness harness;
    const std::size_t codexLogs = harness.useFixtureHome(fixtures);

    const auto model = harness.make();
    model->refresh();
    harness.settle();
    EXPECT_EQ(*model->status, std::to_string(codexLogs) + " 个记录文件");
    EXPECT_FALSE(*model->loading);

    // A Claude Code session's title is its id, which the terminal's title names.
    const std::string session = "aaaaaaaa-0000-4000-8000-000000000007";
    model->attach({31, 4100, "org.gnome.Terminal", "Terminal", session + " — claude"});
    harness.settle();
    EXPECT_EQ(*model->agent, (AgentIdentity {"org.gnome.Terminal", "Terminal", AgentSource::claude}));
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_EQ(model->selectedSession, session);

    const auto expected = nlohmann::json::parse(testing::readFile(fixtures / "claude" / "expected.json"));
    const UsageSnapshot& snapshot = *model->snapshot;
    EXPECT_EQ(snapshot.threadID, "external/claude/" + session);
    EXPECT_EQ(snapshot.threadTitle, session);
    EXPECT_EQ(snapshot.threadTokens, 56010);
    EXPECT_EQ(snapshot.dayStart, MeterModelHarness::noon - 12 * 3600);
    EXPECT_EQ(snapshot.todayTokens, expected["totals"]["input_plus_output"].get<std::int64_t>());
    EXPECT_EQ(snapshot.todayInput, expected["totals"]["input"].get<std::int64_t>());
    EXPECT_EQ(snapshot.todayOutput, expected["totals"]["output"].get<std::int64_t>());
    EXPECT_EQ(snapshot.todayCached, expected["totals"]["cached"].get<std::int64_t>());
    ASSERT_EQ(snapshot.models.size(), expected["per_model_input_plus_output"].size());
    for (const ModelTotal& total : snapshot.models) {
        EXPECT_EQ(total.tokens, expected["per_model_input_plus_output"][total.model].get<std::int64_t>())
            << total.model;
    }
    EXPECT_FALSE(model->agentSessions->empty());
    EXPECT_EQ(model->runtimeLabel(), "Recorded") << "without hook state a transcript does not tell whether it runs";
    EXPECT_GE(harness.changes, 1);

    // The next pass finds nothing new; the status and the snapshot stay.
    model->refresh();
    harness.settle();
    EXPECT_EQ(*model->status, std::to_string(codexLogs) + " 个记录文件");
    EXPECT_EQ(model->snapshot->threadTokens, 56010);
}

} // namespace
} // namespace orvane
