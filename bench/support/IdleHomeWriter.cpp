#include "support/IdleHomeWriter.h"

#include "agents/AgentAdapters.h"
#include "base/Sha256.h"
#include "base/WallClock.h"
#include "fakes/FakePaths.h"
#include "store/DayCalendar.h"
#include "store/UsageStore.h"

#include <fstream>
#include <string>

namespace orvane::bench {
namespace {

namespace fs = std::filesystem;

constexpr int projects = 50;
constexpr double historyDays = 90;

std::string sessionID(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "idle-%05d", index);
    return text;
}

std::string projectOf(int session)
{
    return "/home/user/work/project-" + std::to_string(session % projects);
}

// One file per session as the hook leaves it after the session ended, the oldest 90 days ago.
void writeHookStates(const fs::path& runtime, double now)
{
    fs::create_directories(runtime);
    for (int index = 0; index < IdleHomeWriter::sessions; ++index) {
        const std::string id = sessionID(index);
        const double ended = now - historyDays * 86400 * (IdleHomeWriter::sessions - index) / IdleHomeWriter::sessions;
        std::ofstream(runtime / (Sha256::hex(id) + ".json"))
            << R"({"orvaneHookVersion":1,"sessionId":")" << id << R"(","cwd":")" << projectOf(index)
            << R"(","timestamp":)" << std::to_string(ended) << R"(,"running":false,"started":)"
            << std::to_string(ended - 600) << "}";
    }
}

// The sessions as the reading pass stores them from the hook states alone.
void importSessions(const fs::path& home, const fs::path& dataHome, UsageStore& store)
{
    const testing::FakePaths paths(home, dataHome);
    AgentAdapters adapters(paths, dataHome / "orvane" / "Imports");
    store.importAgents(adapters.synchronize());
    adapters.commit();
}

// All rows in one statement: the earlier ones spread over the 90 days before today, today's from
// its start to a minute ago, each row in turn to the next of the sessions.
void insertUsage(UsageStore& store, double now)
{
    const double today = DayCalendar().startOfDay(now);
    const double before = IdleHomeWriter::rows - IdleHomeWriter::rowsToday;
    // One transaction this big spills its pages to the log again and again unless they all stay in memory.
    store.execute("PRAGMA cache_size=-1000000");
    store.execute("BEGIN");
    store.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<?1) "
                  "INSERT INTO usage SELECT 'external/claude/idle-row-'||i,"
                  "CASE WHEN i<?2 THEN ?3-?4+?4*i/?2 ELSE ?3+(?5-60-?3)*(i-?2)/(?1-?2) END,"
                  "'/home/user/work/project-'||(i%?6%?7),"
                  "CASE i%3 WHEN 0 THEN 'claude-sonnet-4-5' WHEN 1 THEN 'claude-opus-4-1' ELSE 'claude-haiku-4-5' END,"
                  "20000+i%5000,15000,300+i%700,100,20.0+i%80,0,printf('external/claude/idle-%05d',i%?6) FROM n",
                  {static_cast<std::int64_t>(IdleHomeWriter::rows), before, today, historyDays * 86400, now,
                   static_cast<std::int64_t>(IdleHomeWriter::sessions), static_cast<std::int64_t>(projects)});
    store.execute("COMMIT");
}

} // namespace

void IdleHomeWriter::write(const fs::path& home, const fs::path& dataHome)
{
    const double now = currentTime();
    writeHookStates(dataHome / "orvane" / "Runtime" / "claude", now);
    UsageStore store(home / ".codex", dataHome / "orvane" / "usage-v2.sqlite");
    importSessions(home, dataHome, store);
    insertUsage(store, now);
}

} // namespace orvane::bench
