/*
 * Checks the figures UsageSummary keeps in its own tables against the same figures counted from
 * the usage rows. counted() runs plain queries, summarized() asks UsageSummary, and expectSame()
 * compares them source by source. One list of writes runs first with the triggers counting, then
 * in growing batches inside a deferral, whose order is BEGIN, defer, the writes, countDeferred
 * with the returned mark, COMMIT. The remaining tests cover a rolled-back deferral and opening
 * caches whose triggers or summary tables are outdated or absent.
 */
#include "store/UsageSummary.h"

#include "store/UsageStore.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// Both ways of counting and the comparison loop over this list, so a source left out of it would
// go unchecked without a failure.
const AgentSource everySource[]
    = {AgentSource::codex,    AgentSource::claude, AgentSource::opencode,   AgentSource::cowork,
       AgentSource::deepseek, AgentSource::grok,   AgentSource::antigravity};

// LIKE ignores ASCII case, so 'EXTERNAL/Claude/y' belongs to claude. 'externalx/claude/q' lacks
// the slash after "external" and falls to codex. 'external/claude' and 'external//q' match neither
// form, so they count in the totals but under no source.
std::string pattern(AgentSource source)
{
    return source == AgentSource::codex
        ? "session NOT LIKE 'external/%'"
        : "session LIKE 'external/" + std::string(AgentSources::rawValue(source)) + "/%'";
}

// The figures counted row by row, as the snapshot counts them on a cache without the summary.
struct Counted
{
    UsageSummary::Totals totals;
    // The order of the vector, latest project first, is part of what is compared. A source without
    // projects has no key.
    std::map<AgentSource, std::vector<std::pair<std::string, std::int64_t>>> projects;
};

Counted counted(UsageStore& store)
{
    Counted result;
    // SUM over an empty table gives NULL; COALESCE turns it into the 0 expected after everything
    // is deleted.
    store.rows("SELECT COUNT(*),COALESCE(SUM(reset),0) FROM usage", {}, [&](const SqliteStatement& statement) {
        result.totals = {statement.integer(0), statement.integer(1)};
    });
    for (AgentSource source : everySource) {
        // After the first write codex gives /p1 with latest 30 and 110+330=440 tokens, then /p2
        // with latest 20 and 220. Equal times would leave the order open, so the test rows of one
        // source have different times.
        store.rows("SELECT project,MAX(ts) AS latest,SUM(input+output) FROM usage WHERE " + pattern(source)
                       + " GROUP BY project ORDER BY latest DESC",
                   {}, [&](const SqliteStatement& statement) {
                       result.projects[source].emplace_back(statement.text(0), statement.integer(2));
                   });
    }
    return result;
}

// The names and their order come from projects(), the tokens from a separate question per name, so
// the two must agree on what a project is. An empty name counts as a project too, as row 'g'
// shows.
Counted summarized(UsageStore& store)
{
    Counted result;
    result.totals = UsageSummary::totals(store);
    for (AgentSource source : everySource) {
        for (const auto& project : UsageSummary::projects(store, source)) {
            result.projects[source].emplace_back(project, UsageSummary::projectTokens(store, source, project));
        }
    }
    return result;
}

void expectSame(const Counted& expected, const Counted& actual, const std::string& step)
{
    SCOPED_TRACE(step);
    EXPECT_EQ(actual.totals.events, expected.totals.events);
    EXPECT_EQ(actual.totals.resets, expected.totals.resets);
    for (AgentSource source : everySource) {
        const auto empty = std::vector<std::pair<std::string, std::int64_t>> {};
        // A source without a key is read as an empty list, so having no projects compares equal on
        // both sides.
        const auto find = [&](const Counted& figures) {
            const auto found = figures.projects.find(source);
            return found == figures.projects.end() ? empty : found->second;
        };
        EXPECT_EQ(find(actual), find(expected)) << AgentSources::rawValue(source);
    }
}

class UsageSummaryTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    // Members are initialised in the order they are declared, so this must stay below folder.
    const std::filesystem::path database = folder / "usage.sqlite";

    static void add(UsageStore& store, const std::string& key, double ts, const std::string& project,
                    std::int64_t input, std::int64_t output, std::int64_t reset, const std::string& session)
    {
        store.execute("INSERT INTO usage VALUES (?,?,?,'m',?,0,?,0,NULL,?,?)",
                      {key, ts, project, input, output, reset, session});
    }
};

// Every kind of write the cache sees: the keys' case and odd shapes fall to the source the
// snapshot's LIKE patterns give them.
std::vector<std::pair<std::string, std::string>> everyKindOfWrite()
{
    // The steps build on each other and must keep their order. "Tokens grow" takes row 'a' from
    // 110 to 1100+11=1111. When 'c' leaves /p1, that project's latest time in codex drops from 30
    // to the 10 of row 'a', which a stored maximum cannot tell without looking at the remaining
    // rows. Deleting 'e' removes the last claude row of /p3, so the project must disappear from
    // the list instead of staying with 0 tokens.
    return {
        {"codex rows",
         "INSERT INTO usage VALUES ('a',10,'/p1','m',100,0,10,0,NULL,0,'019a-1'),"
         "('b',20,'/p2','m',200,0,20,1,NULL,1,'019a-1'),('c',30,'/p1','m',300,0,30,0,NULL,0,'019a-2')"},
        {"agent rows",
         "INSERT INTO usage VALUES ('d',15,'/p1','m',1,0,1,0,NULL,0,'external/claude/x'),"
         "('e',25,'/p3','m',2,0,2,0,NULL,0,'EXTERNAL/Claude/y'),"
         "('f',35,'k1','m',3,0,3,0,NULL,0,'external/antigravity/z'),"
         "('g',45,'','m',4,0,4,0,NULL,0,'external/antigravity/w'),"
         "('h',5,'/p9','m',5,0,5,0,NULL,0,'external/claude'),"
         "('i',6,'/p9','m',6,0,6,0,NULL,0,'external//q'),"
         "('j',7,'/p8','m',7,0,7,0,NULL,0,'externalx/claude/q')"},
        {"ignored duplicate", "INSERT OR IGNORE INTO usage VALUES ('a',99,'/p5','m',1,0,1,0,NULL,0,'019a-9')"},
        {"tokens grow", "UPDATE usage SET input=input+1000,output=output+1 WHERE event_key IN ('a','d')"},
        {"reset cleared", "UPDATE usage SET reset=0 WHERE event_key='b'"},
        {"project moved", "UPDATE usage SET project='k2' WHERE session='external/antigravity/z'"},
        {"latest row moved away", "UPDATE usage SET project='/p2' WHERE event_key='c'"},
        {"time moved back", "UPDATE usage SET ts=1 WHERE event_key='b'"},
        {"session changed source", "UPDATE usage SET session='external/opencode/s' WHERE event_key='a'"},
        {"latest row deleted", "DELETE FROM usage WHERE event_key='c'"},
        {"last row of a project deleted", "DELETE FROM usage WHERE event_key='e'"},
        {"everything deleted", "DELETE FROM usage"},
        {"rows again", "INSERT INTO usage VALUES ('k',50,'/p1','m',1,0,1,0,NULL,0,'019a-1')"},
    };
}

// Each write followed by the same figures counted row by row.
TEST_F(UsageSummaryTest, TriggersKeepTheFiguresOfEveryWrite)
{
    UsageStore store(folder.path(), database);
    // The store is not cleared between steps, so a wrong figure can carry on into later ones; the
    // first step reported is the one to look at.
    for (const auto& [step, sql] : everyKindOfWrite()) {
        store.execute(sql);
        expectSame(counted(store), summarized(store), step);
    }
}

// Rows added while the triggers are deferred may change or go again before the end, and older
// rows may change beside them: each is counted once, from what it holds at the end.
TEST_F(UsageSummaryTest, DeferredRowsAreCountedOnceFromWhatTheyHoldAtTheEnd)
{
    UsageStore store(folder.path(), database);
    add(store, "old1", 8, "/p1", 40, 4, 1, "019a-1");
    add(store, "old2", 9, "/p2", 50, 5, 0, "external/antigravity/z");
    const auto writes = everyKindOfWrite();
    // Each round defers one write more than the one before, so the batch ends once after every
    // kind of write. The round ending in "everything deleted" must bring the two older rows down
    // to 0 events, and the next one must end with 1.
    for (std::size_t last = 0; last < writes.size(); ++last) {
        // IMMEDIATE takes the write lock at once, so no other connection can add rows between the
        // mark and the final count.
        store.execute("BEGIN IMMEDIATE");
        const std::int64_t mark = UsageSummary::defer(store);
        for (std::size_t index = 0; index <= last; ++index) {
            store.execute(writes[index].second);
        }
        // Counting before COMMIT publishes the rows and their figures together; other connections
        // do not see one without the other.
        UsageSummary::countDeferred(store, mark);
        store.execute("COMMIT");
        expectSame(counted(store), summarized(store), "deferred up to " + writes[last].first);
        // This runs outside a deferral, so the triggers must be counting again for the next round
        // to start from correct figures of the two older rows.
        store.execute("DELETE FROM usage");
        add(store, "old1", 8, "/p1", 40, 4, 1, "019a-1");
        add(store, "old2", 9, "/p2", 50, 5, 0, "external/antigravity/z");
    }
}

TEST_F(UsageSummaryTest, ARolledBackDeferralLeavesTheTriggersCounting)
{
    UsageStore store(folder.path(), database);
    store.execute("BEGIN IMMEDIATE");
    UsageSummary::defer(store);
    add(store, "a", 10, "/p1", 100, 10, 1, "019a-1");
    // The rollback has to undo the deferral along with row 'a'. If it stayed in force, row 'b'
    // would be missing from the summary.
    store.execute("ROLLBACK");
    add(store, "b", 20, "/p1", 200, 20, 0, "019a-1");
    expectSame(counted(store), summarized(store), "after the rollback");
    // The comparison would also pass if both rows had stayed; the fixed number shows that just 'b'
    // is left.
    EXPECT_EQ(summarized(store).totals.events, 1);
}

// Triggers written by a build that knew no deferral would count deferred rows twice.
TEST_F(UsageSummaryTest, TriggersWithoutTheDeferralAreReplacedOnOpening)
{
    {
        UsageStore store(folder.path(), database);
        store.execute("DROP TRIGGER usage_summary_insert");
        // The replacement has the expected name but counts without looking for a deferral. An open
        // that merely checked whether the trigger exists would keep it, and row 'a' below would
        // give 2 events instead of 1.
        store.execute("CREATE TRIGGER usage_summary_insert AFTER INSERT ON usage BEGIN "
                      "UPDATE usage_totals SET events=events+1 WHERE id=1; END");
    }
    UsageStore store(folder.path(), database);
    std::string sql;
    store.rows("SELECT sql FROM sqlite_master WHERE name='usage_summary_insert'", {},
               [&](const SqliteStatement& row) { sql = row.text(0); });
    EXPECT_NE(sql.find("usage_summary_deferred"), std::string::npos) << sql;
    store.execute("BEGIN IMMEDIATE");
    const std::int64_t mark = UsageSummary::defer(store);
    add(store, "a", 10, "/p1", 100, 10, 1, "019a-1");
    UsageSummary::countDeferred(store, mark);
    store.execute("COMMIT");
    expectSame(counted(store), summarized(store), "after a deferred insert");
}

TEST_F(UsageSummaryTest, ACacheOfAnOlderBuildIsSummedOnceWhenOpenedForWriting)
{
    {
        UsageStore store(folder.path(), database);
        add(store, "a", 10, "/p1", 100, 10, 1, "019a-1");
        add(store, "b", 20, "/p2", 200, 20, 0, "external/claude/x");
        // What a cache looks like when only builds without the summary wrote it.
        for (const char* trigger : {"insert", "delete", "tokens", "move"}) {
            // The triggers go before the tables they write to; one left behind would make the
            // insert of 'c' fail on a missing table.
            store.execute(std::string("DROP TRIGGER usage_summary_") + trigger);
        }
        store.execute("DROP TABLE usage_totals");
        store.execute("DROP TABLE usage_projects");
        add(store, "c", 30, "/p1", 300, 30, 1, "019a-2");
    }
    {
        // A read-only connection cannot create the summary, so the snapshot has to count the rows
        // themselves.
        UsageStore readOnly(folder.path(), database, true);
        EXPECT_FALSE(UsageSummary::present(readOnly));
        const auto snapshot = readOnly.snapshot(std::nullopt, std::nullopt, AgentSource::codex, 40);
        // Events and resets cover all sources: three rows, with resets in 'a' and 'c'. The
        // projects are those of codex, so /p2 of claude is absent and the tokens are 110+330=440.
        EXPECT_EQ(snapshot.events, 3);
        EXPECT_EQ(snapshot.resets, 2);
        EXPECT_EQ(snapshot.projects, (std::vector<std::string> {"/p1"}));
        EXPECT_EQ(snapshot.projectTokens, 440);
    }
    UsageStore store(folder.path(), database);
    ASSERT_TRUE(UsageSummary::present(store));
    expectSame(counted(store), summarized(store), "after the first writable open");
    // The second writable open must find the summary in place; summing the rows into it again
    // would give 6 events instead of 3.
    UsageStore again(folder.path(), database);
    expectSame(counted(again), summarized(again), "after a second open");
}

} // namespace
} // namespace orvane
