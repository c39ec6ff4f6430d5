#include "agents/AgentSource.h"
#include "base/SqliteConnection.h"
#include "store/UsageStore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <stdexcept>

namespace orvane {
namespace {

constexpr int usageRows = 1'000'000;
constexpr int sessionCount = 5'000;
constexpr int projectCount = 50;
constexpr double span = 90 * 86400.0;
// 2025-06-10 13:00 in Shanghai: the last day of the generated history.
constexpr double now = 1749531600;
const char* const models[] = {"gpt-5", "gpt-5-codex", "o3", "claude-sonnet-4-5", "gemini-3-pro"};

// Four in five sessions are Codex logs, the others imported Claude Code and OpenCode sessions.
std::string sessionKey(int index)
{
    if (index % 5 == 3) {
        return AgentSources::sessionID(AgentSource::claude, "claude-" + std::to_string(index));
    }
    if (index % 5 == 4) {
        return AgentSources::sessionID(AgentSource::opencode, "ses_" + std::to_string(index));
    }
    return "019a0000-0000-7000-8000-" + std::to_string(100000000000 + index);
}

std::string projectOf(int session)
{
    return "/home/user/work/project-" + std::to_string(session % projectCount);
}

void check(bool succeeded, const SqliteConnection& db)
{
    if (!succeeded) {
        throw std::runtime_error(db.errorMessage());
    }
}

// One insert, its parameters bound in a chain and run once they are all there.
class Statement
{
public:
    Statement(const SqliteConnection& db, const char* sql)
        : db(db)
        , statement(db.prepare(sql))
    {
        check(statement.prepared(), db);
    }

    Statement& text(int index, const std::string& value)
    {
        statement.bindText(index, value);
        return *this;
    }
    Statement& integer(int index, std::int64_t value)
    {
        statement.bindInteger(index, value);
        return *this;
    }
    Statement& real(int index, double value)
    {
        statement.bindReal(index, value);
        return *this;
    }
    void run()
    {
        check(statement.step() != SqliteStatement::Step::failed, db);
        statement.reset();
        statement.clearBindings();
    }

private:
    const SqliteConnection& db;
    SqliteStatement statement;
};

void fillSessions(const SqliteConnection& db)
{
    Statement session(db, "INSERT INTO sessions VALUES (?,?,?,?,?,?,?,?,?,?)");
    Statement agent(db, "INSERT INTO agent_sessions VALUES (?,?,?,?,?,?)");
    for (int index = 0; index < sessionCount; ++index) {
        const std::string key = sessionKey(index);
        const double updated = now - span + span * (index + 1) / sessionCount;
        session.text(1, key)
            .text(2, projectOf(index))
            .text(3, models[index % 5])
            .integer(4, index % 97 == 0 ? 1 : 0)
            .real(5, updated)
            .real(6, updated - 120)
            .real(7, 55.5)
            .real(8, updated - 10)
            .real(9, 50)
            .real(10, updated - 60)
            .run();
        if (key.starts_with("external/")) {
            agent.text(1, key)
                .text(2, index % 5 == 3 ? "claude" : "opencode")
                .text(3, "title")
                .text(4, projectOf(index))
                .real(5, updated)
                .integer(6, 1)
                .run();
        }
    }
}

// Rows spread evenly over the 90 days; every session takes rows all along, and Codex rows are
// linked to their thread as the log ingest does.
void fillUsage(const SqliteConnection& db)
{
    Statement usage(db, "INSERT INTO usage VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    Statement link(db, "INSERT INTO thread_usage VALUES (?,?)");
    for (int index = 0; index < usageRows; ++index) {
        const int session = static_cast<int>((std::int64_t(index) * 7919) % sessionCount);
        const std::string key = sessionKey(session);
        const std::string eventKey = "event-" + std::to_string(index);
        usage.text(1, eventKey)
            .real(2, now - span + span * index / usageRows)
            .text(3, projectOf(session))
            .text(4, models[index % 5])
            .integer(5, 20000 + index % 5000)
            .integer(6, 15000)
            .integer(7, 300 + index % 700)
            .integer(8, 100)
            .real(9, 20.0 + index % 80)
            .integer(10, index % 1000 == 0 ? 1 : 0)
            .text(11, key);
        usage.run();
        if (!key.starts_with("external/")) {
            link.text(1, key).text(2, eventKey).run();
        }
    }
}

class BenchCache
{
public:
    BenchCache()
        : folder(std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(folder);
        {
            // Creates the schema and its indexes.
            UsageStore schema(folder, database());
        }
        const SqliteConnection db(database());
        check(db.isOpen(), db);
        // One transaction this big in WAL mode writes pages to the log again and again (gigabytes of
        // log); a rollback journal and a large page cache write each page about once.
        check(db.execute("PRAGMA journal_mode=DELETE"), db);
        check(db.execute("PRAGMA cache_size=-1000000"), db);
        check(db.execute("BEGIN"), db);
        fillSessions(db);
        fillUsage(db);
        check(db.execute("COMMIT"), db);
        check(db.execute("PRAGMA journal_mode=WAL"), db);
    }
    ~BenchCache() { std::filesystem::remove_all(folder); }
    BenchCache(const BenchCache&) = delete;
    BenchCache& operator=(const BenchCache&) = delete;

    std::filesystem::path database() const { return folder / "usage-v2.sqlite"; }

private:
    std::filesystem::path folder;
};

const BenchCache& cache()
{
    static const BenchCache generated;
    return generated;
}

void runSnapshots(benchmark::State& state, const std::optional<std::string>& project,
                  const std::optional<ViewedContext>& viewed, AgentSource source)
{
    UsageStore store("/nonexistent", cache().database(), true);
    const DayCalendar calendar("Asia/Shanghai");
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.snapshot(project, viewed, source, now, calendar));
    }
}

// What the display queue asks every second while a Codex thread is viewed.
void BM_SnapshotViewedCodexThread(benchmark::State& state)
{
    const ViewedContext viewed {.threadID = sessionKey(sessionCount - 5), .cwd = projectOf(sessionCount - 5)};
    runSnapshots(state, std::nullopt, viewed, AgentSource::codex);
}
BENCHMARK(BM_SnapshotViewedCodexThread)->Unit(benchmark::kMillisecond);

// A project chosen in the menu for an imported source.
void BM_SnapshotClaudeProject(benchmark::State& state)
{
    runSnapshots(state, projectOf(3), std::nullopt, AgentSource::claude);
}
BENCHMARK(BM_SnapshotClaudeProject)->Unit(benchmark::kMillisecond);

// A host that lists the threads of the viewed project.
void BM_SnapshotProjectThreads(benchmark::State& state)
{
    ViewedContext viewed {.cwd = projectOf(0), .projectThreads = std::vector<std::string> {}};
    for (int index = 0; index < sessionCount; index += projectCount) {
        viewed.projectThreads->push_back(sessionKey(index));
    }
    runSnapshots(state, std::nullopt, viewed, AgentSource::codex);
}
BENCHMARK(BM_SnapshotProjectThreads)->Unit(benchmark::kMillisecond);

// The snapshot the meter takes after every refresh that wrote rows: another connection has just
// committed one more response of the viewed thread.
void BM_SnapshotAfterNewRows(benchmark::State& state)
{
    const ViewedContext viewed {.threadID = sessionKey(sessionCount - 5), .cwd = projectOf(sessionCount - 5)};
    UsageStore writer("/nonexistent", cache().database());
    UsageStore store("/nonexistent", cache().database(), true);
    const DayCalendar calendar("Asia/Shanghai");
    std::int64_t index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writer.execute("INSERT INTO usage VALUES (?,?,?,'gpt-5',20000,15000,300,100,40.0,0,?)",
                       {"fresh-" + std::to_string(index++), now - 60, viewed.cwd, viewed.threadID});
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.snapshot(std::nullopt, viewed, AgentSource::codex, now, calendar));
    }
    writer.execute("DELETE FROM usage WHERE event_key LIKE 'fresh-%'");
}
BENCHMARK(BM_SnapshotAfterNewRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
