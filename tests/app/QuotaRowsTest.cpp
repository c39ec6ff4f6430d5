/*
 * Drives QuotaRows without real readers, threads or time. The harness gives it lambdas that answer
 * from plain fields, two hand-run queues and a clock the tests move, so a test changes a field,
 * calls refresh, runs the queues and compares the finished title. A refresh queues background work
 * first, and that work then posts its results to the main queue, where each result applied raises
 * the update count. Two separate time limits matter throughout: how soon another read may start,
 * and how long a Codex value stays on show.
 */
#include "app/QuotaRows.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/ManualSerialQueue.h"
#include "model/AppStrings.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::ManualMainQueue;
using testing::ManualSerialQueue;

constexpr double start = 1'797'595'200;

// Takes the share already used, while the titles show what is left. The second window gets half,
// so the two can't be mixed up unnoticed: 25 gives 75% left and 12.5 used gives 87.5% left.
CodexQuota codexQuota(double usedPercent)
{
    CodexQuota quota;
    quota.primary = CodexQuota::Window {usedPercent, 300, std::nullopt};
    quota.secondary = CodexQuota::Window {usedPercent / 2, 10'080, std::nullopt};
    return quota;
}

// Unlike codexQuota, the fraction is what is left, on a scale of 0 to 1: passing 1 shows as 100%.
AgentQuota agentQuota(double observedAt, double fraction, std::optional<std::string> group = {})
{
    AgentQuota quota;
    quota.observedAt = observedAt;
    quota.fiveHours = AgentQuota::Window {fraction, std::nullopt};
    quota.weekly = AgentQuota::Window {fraction, std::nullopt};
    quota.group = std::move(group);
    return quota;
}

// Rows on fake readers whose answers the test sets, with a clock it moves.
struct Harness
{
    Harness()
    {
        QuotaRows::Readers readers;
        // Looks the source up at the time of the read, so entries a test adds or erases later
        // count from the next read on. A missing entry is an absent quota, not an error.
        readers.captured = [this](AgentSource source) {
            const auto found = captured.find(source);
            return found == captured.end() ? std::nullopt : std::optional(found->second);
        };
        readers.codexExecutable = [this] { return executable; };
        readers.codex = [this](const std::filesystem::path& program) {
            // Recorded before answering, so a failing read is counted as well.
            asked.push_back(program);
            return codex;
        };
        rows = QuotaRows::create(readers, background, mainQueue, [this] { return now; });
        rows->onUpdate = [this] { ++updates; };
    }

    // Runs the read's background block and both results on the main queue.
    void finishRead()
    {
        // The order matters: the results reach the main queue only once the background work has
        // run. Drained the other way round, they would stay pending.
        background.drain();
        mainQueue.drain();
    }
    // Rows are addressed by index, so the source is first looked up in quotaSources. One that
    // isn't listed gives an empty string, which matches no expected title.
    std::string title(AgentSource source, InterfaceLanguage language = InterfaceLanguage::english) const
    {
        for (std::size_t index = 0; index < QuotaRows::quotaSources.size(); ++index) {
            if (QuotaRows::quotaSources[index] == source) {
                return rows->title(index, AppStrings {language, {}});
            }
        }
        return {};
    }

    ManualSerialQueue background {"orvane.quota"};
    ManualMainQueue mainQueue;
    double now = start;
    std::map<AgentSource, AgentQuota> captured;
    std::optional<std::filesystem::path> executable = "/usr/bin/codex";
    std::optional<CodexQuota> codex = codexQuota(25);
    std::vector<std::filesystem::path> asked;
    int updates = 0;
    // Declared last, so it is built after the queues, clock and answers its callbacks refer to,
    // and destroyed before them.
    std::shared_ptr<QuotaRows> rows;
};

TEST(QuotaRowsTest, OneReadAtATimeAndAtMostOneEvery45Seconds)
{
    Harness harness;
    EXPECT_TRUE(harness.rows->refresh());
    EXPECT_TRUE(harness.rows->refreshInProgress());
    // A second opening while the read runs, and again after it ended but within 45 s, starts nothing.
    EXPECT_FALSE(harness.rows->refresh());
    harness.finishRead();
    EXPECT_FALSE(harness.rows->refreshInProgress());
    // One update for the captured quotas and one for the Codex result.
    EXPECT_EQ(harness.updates, 2);
    harness.now += 44.9;
    EXPECT_FALSE(harness.rows->refresh());
    // A refused refresh leaves no work behind, rather than queueing some that ends early.
    EXPECT_TRUE(harness.background.pending.empty());
    harness.now += 0.1;
    EXPECT_TRUE(harness.rows->refresh());
    harness.finishRead();
    EXPECT_EQ(harness.asked, (std::vector<std::filesystem::path> {"/usr/bin/codex", "/usr/bin/codex"}));

    // A read still running 45 s later is not joined by another.
    harness.now += 45;
    EXPECT_TRUE(harness.rows->refresh());
    harness.now += 60;
    EXPECT_FALSE(harness.rows->refresh());
}

TEST(QuotaRowsTest, TheCodexValueShowsFor180SecondsAndOutlivesFailedReads)
{
    Harness harness;
    harness.rows->refresh();
    harness.finishRead();
    const std::string shown = "Codex  5h left 75%  Weekly left 87.5%";
    EXPECT_EQ(harness.title(AgentSource::codex), shown);

    // The age limit is exclusive: at 179 s the value still shows, at exactly 180 s it is already
    // replaced by dashes.
    harness.now = start + 179;
    EXPECT_EQ(harness.title(AgentSource::codex), shown);
    harness.now = start + 180;
    EXPECT_EQ(harness.title(AgentSource::codex), "Codex  5h left —  Weekly left —");

    // A failing read keeps the value and its time, so it stays stale.
    harness.codex.reset();
    // Sets the clock back to an age of 100 s: late enough for a new read to start, early enough
    // for the old value to show. If the failed read renewed the value's time, it would be only 80
    // s old at start + 180 and still visible.
    harness.now = start + 100;
    harness.rows->refresh();
    harness.finishRead();
    EXPECT_EQ(harness.title(AgentSource::codex), shown);
    harness.now = start + 180;
    EXPECT_EQ(harness.title(AgentSource::codex), "Codex  5h left —  Weekly left —");

    // The next success is fresh again.
    harness.codex = codexQuota(50);
    harness.rows->refresh();
    harness.finishRead();
    EXPECT_EQ(harness.title(AgentSource::codex), "Codex  5h left 50%  Weekly left 75%");
}

TEST(QuotaRowsTest, WithoutACodexExecutableTheReadStillEnds)
{
    Harness harness;
    harness.executable.reset();
    harness.rows->refresh();
    harness.finishRead();
    EXPECT_FALSE(harness.rows->refreshInProgress());
    // With no program found the Codex reader isn't called at all, yet the read must be marked as
    // ended, or each later refresh would be refused.
    EXPECT_TRUE(harness.asked.empty());
    EXPECT_EQ(harness.title(AgentSource::codex), "Codex  5h left —  Weekly left —");
}

TEST(QuotaRowsTest, CapturedQuotasAreReplacedAtEveryReadAndLabelledByGroup)
{
    Harness harness;
    harness.captured[AgentSource::claude] = agentQuota(start - 60, 0.5);
    harness.captured[AgentSource::antigravity] = agentQuota(start - 60, 0.12345, "Gemini");
    harness.rows->refresh();
    // The captured quotas land before the Codex read has even run. Percentages round half to
    // even on the decimal value, so 12.345 shows as 12.34.
    harness.background.runOne();
    // Applies just the first result, so the state between the two can be checked: one update so
    // far, and the read still counts as running.
    harness.mainQueue.pending.front()();
    EXPECT_EQ(harness.updates, 1);
    EXPECT_TRUE(harness.rows->refreshInProgress());
    EXPECT_EQ(harness.title(AgentSource::claude), "Claude Code  5h left 50%  Weekly left 50%");
    EXPECT_EQ(harness.title(AgentSource::antigravity), "Antigravity (Gemini)  5h left 12.34%  Weekly left 12.34%");
    EXPECT_EQ(harness.title(AgentSource::antigravity, InterfaceLanguage::chinese),
              "Antigravity (Gemini)  5 小时剩余 12.34%  每周剩余 12.34%");
    harness.mainQueue.drain();

    // A quota file that has gone takes its row's value with it; no group, no parentheses.
    harness.captured.erase(AgentSource::claude);
    harness.captured[AgentSource::antigravity] = agentQuota(start - 60, 1);
    // Moves past the 45 s limit; without this the refresh would be refused and the old titles
    // would remain.
    harness.now += 45;
    harness.rows->refresh();
    harness.finishRead();
    EXPECT_EQ(harness.title(AgentSource::claude), "Claude Code  5h left —  Weekly left —");
    EXPECT_EQ(harness.title(AgentSource::antigravity), "Antigravity  5h left 100%  Weekly left 100%");
}

TEST(QuotaRowsTest, ResultsForRowsThatAreGoneAreDropped)
{
    Harness harness;
    harness.rows->refresh();
    // Lets go of the rows while their read is still queued. The blocks run afterwards all the
    // same, and must neither keep the rows alive nor call onUpdate.
    harness.rows.reset();
    harness.finishRead();
    EXPECT_EQ(harness.updates, 0);
}

} // namespace
} // namespace orvane
