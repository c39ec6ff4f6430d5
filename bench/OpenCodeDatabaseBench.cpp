/*
 * Measures a full read of an OpenCode database at two sizes, 1,000 and 10,000 messages. The
 * database is generated before the timed loop in a temporary folder of its own, and that folder is
 * removed after it. Each round reads the same unchanged file, so the rounds differ in nothing but
 * timing noise.
 */
#include "agents/OpenCodeDatabase.h"
#include "base/SqliteConnection.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace orvane {
namespace {

// An OpenCode database of the given number of assistant messages, spread over 100 sessions.
std::filesystem::path makeDatabase(int messages)
{
    std::string folder = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        return {};
    }
    const auto file = std::filesystem::path(folder) / "opencode.db";
    // The connection is local, so it is closed by the time the caller gets the path.
    const SqliteConnection db(file);
    // The closing BEGIN puts all the inserts into one transaction. Without it SQLite would commit
    // each row by itself, making the setup far slower.
    db.execute("CREATE TABLE session(id TEXT PRIMARY KEY,directory TEXT,title TEXT,time_updated INTEGER);"
               "CREATE TABLE message(id TEXT PRIMARY KEY,session_id TEXT,time_created INTEGER,data TEXT);"
               "CREATE INDEX message_session ON message(session_id,time_created);"
               "BEGIN");
    for (int session = 0; session < 100; ++session) {
        const auto sql = "INSERT INTO session VALUES('ses_" + std::to_string(session)
            + "','/home/user/src/project','A title of some length',1797634728686)";
        db.execute(sql);
    }
    for (int message = 0; message < messages; ++message) {
        // The remainder picks the session, so message 250 goes to ses_50, and 1,000 messages give
        // each session ten. The message number doubles as its creation time. The token parts add
        // up to the total: 4234 + 93 + 0 + 83 + 412 = 4822.
        const auto sql = "INSERT INTO message VALUES('msg_" + std::to_string(message) + "','ses_"
            + std::to_string(message % 100) + "'," + std::to_string(message)
            + R"(,'{"role":"assistant","modelID":"claude-sonnet","providerID":"anthropic","cost":0.01,)"
              R"("tokens":{"total":4822,"input":4234,"output":93,"reasoning":0,"cache":{"write":83,"read":412}},)"
              R"("time":{"created":1797634731761,"completed":1797634732637},"finish":"stop"}'))";
        db.execute(sql);
    }
    db.execute("COMMIT");
    return file;
}

// The reading pass reads the whole database every two seconds.
void BM_OpenCodeDatabaseRead(benchmark::State& state)
{
    const auto file = makeDatabase(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(OpenCodeDatabase::read(file));
    }
    // Counting messages as items gives a rate that can be compared between the two sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_OpenCodeDatabaseRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
