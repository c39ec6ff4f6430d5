#include "store/UsageSummary.h"

#include "base/SqliteStatement.h"
#include "store/UsageStore.h"

namespace orvane {
namespace {

// The source of a usage row from its session key `key`, in plain SQL: the triggers run in every
// build that writes the cache, so they may call no function of ours. LIKE and lower() both fold
// ASCII letters only, so this agrees with the source filter's patterns.
std::string sourceOf(const std::string& key)
{
    const std::string rest = "substr(" + key + ",10)";
    return "(CASE WHEN " + key + " LIKE 'external/%' THEN (CASE WHEN instr(" + rest + ",'/')>1 THEN lower(substr(" + key
        + ",10,instr(" + rest + ",'/')-1)) ELSE '/' END) ELSE '' END)";
}

std::string added(const std::string& row)
{
    return "UPDATE usage_totals SET events=events+1,resets=resets+" + row + ".reset WHERE id=1;"
        + "INSERT INTO usage_projects VALUES(" + sourceOf(row + ".session") + "," + row + ".project,1," + row
        + ".input+" + row + ".output," + row + ".ts) ON CONFLICT(source,project) DO UPDATE SET rows=rows+1,"
        + "tokens=tokens+excluded.tokens,latest=MAX(latest,excluded.latest);";
}

// When the row held its project's latest time, the latest is looked up again: one step back along
// usage_project in the common case.
std::string removed(const std::string& row)
{
    const std::string group = "source=" + sourceOf(row + ".session") + " AND project=" + row + ".project";
    return "UPDATE usage_totals SET events=events-1,resets=resets-" + row + ".reset WHERE id=1;"
        + "UPDATE usage_projects SET rows=rows-1,tokens=tokens-(" + row + ".input+" + row + ".output),"
        + "latest=CASE WHEN " + row + ".ts<latest THEN latest ELSE COALESCE((SELECT ts FROM usage WHERE project=" + row
        + ".project AND " + sourceOf("session") + "=" + sourceOf(row + ".session")
        + " ORDER BY ts DESC LIMIT 1),latest) END WHERE " + group + ";" + "DELETE FROM usage_projects WHERE " + group
        + " AND rows<=0;";
}

// Rows past the mark of a deferral are left to UsageSummary::countDeferred: the triggers pass over
// them, also when such a row changes or goes again before the deferral ends.
std::string notDeferred(const std::string& row)
{
    return "NOT EXISTS(SELECT 1 FROM usage_summary_deferred WHERE " + row + ".rowid>after)";
}

std::vector<std::string> schema()
{
    const std::string sameGroup = "old.session=new.session AND old.project=new.project AND old.ts=new.ts";
    return {
        "CREATE TABLE IF NOT EXISTS usage_totals(id INTEGER PRIMARY KEY CHECK(id=1),events INTEGER NOT NULL,"
        "resets INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS usage_projects(source TEXT NOT NULL,project TEXT NOT NULL,rows INTEGER NOT NULL,"
        "tokens INTEGER NOT NULL,latest REAL NOT NULL,PRIMARY KEY(source,project)) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS usage_summary_deferred(after INTEGER NOT NULL)",
        "CREATE TRIGGER IF NOT EXISTS usage_summary_insert AFTER INSERT ON usage WHEN " + notDeferred("new") + " BEGIN "
            + added("new") + " END",
        "CREATE TRIGGER IF NOT EXISTS usage_summary_delete AFTER DELETE ON usage WHEN " + notDeferred("old") + " BEGIN "
            + removed("old") + " END",
        "CREATE TRIGGER IF NOT EXISTS usage_summary_tokens AFTER UPDATE OF input,output,reset ON usage WHEN "
            + sameGroup + " AND " + notDeferred("old")
            + " BEGIN UPDATE usage_totals SET resets=resets-old.reset+new.reset WHERE id=1;"
            + "UPDATE usage_projects SET tokens=tokens-(old.input+old.output)+(new.input+new.output) WHERE source="
            + sourceOf("new.session") + " AND project=new.project; END",
        "CREATE TRIGGER IF NOT EXISTS usage_summary_move AFTER UPDATE OF ts,project,session,input,output,reset ON "
        "usage WHEN NOT ("
            + sameGroup + ") AND " + notDeferred("old") + " BEGIN " + removed("old") + added("new") + " END",
    };
}

// Triggers of builds that knew no deferral are replaced; builds that know them keep ours, and
// their writes still go through the triggers, since no deferral outlives its transaction.
void replaceOlderTriggers(UsageStore& store)
{
    std::vector<std::string> older;
    store.rows("SELECT name FROM sqlite_master WHERE type='trigger' AND tbl_name='usage' AND name LIKE "
               "'usage\\_summary\\_%' ESCAPE '\\' AND instr(sql,'usage_summary_deferred')=0",
               {}, [&](const SqliteStatement& row) { older.push_back(row.text(0)); });
    for (const auto& name : older) {
        store.execute("DROP TRIGGER \"" + name + "\"");
    }
}

} // namespace

void UsageSummary::create(UsageStore& store)
{
    auto transaction = store.begin(SqliteTransaction::Mode::immediate);
    replaceOlderTriggers(store);
    for (const auto& sql : schema()) {
        store.execute(sql);
    }
    bool filled = false;
    store.rows("SELECT 1 FROM usage_totals WHERE id=1", {}, [&](const SqliteStatement&) { filled = true; });
    if (!filled) {
        store.execute("INSERT INTO usage_totals SELECT 1,COUNT(*),COALESCE(SUM(reset),0) FROM usage");
        store.execute("INSERT INTO usage_projects SELECT " + sourceOf("session")
                      + " AS source,project,COUNT(*),SUM(input+output),MAX(ts) FROM usage GROUP BY 1,2");
    }
    store.commit(transaction);
}

std::int64_t UsageSummary::defer(UsageStore& store)
{
    std::int64_t mark = 0;
    store.rows("SELECT COALESCE(MAX(rowid),0) FROM usage", {},
               [&](const SqliteStatement& statement) { mark = statement.integer(0); });
    store.execute("INSERT INTO usage_summary_deferred VALUES (?)", {mark});
    return mark;
}

// A new row takes a rowid past every row there is, so the rows past the mark are the ones this
// transaction added and kept, each counted once from what it holds now.
void UsageSummary::countDeferred(UsageStore& store, std::int64_t mark)
{
    store.execute("DELETE FROM usage_summary_deferred");
    store.execute("UPDATE usage_totals SET events=events+(SELECT COUNT(*) FROM usage WHERE rowid>?1),"
                  "resets=resets+(SELECT COALESCE(SUM(reset),0) FROM usage WHERE rowid>?1) WHERE id=1",
                  {mark});
    store.execute("INSERT INTO usage_projects SELECT " + sourceOf("session")
                      + ",project,COUNT(*),SUM(input+output),MAX(ts) FROM usage WHERE rowid>? GROUP BY 1,2 "
                        "ON CONFLICT(source,project) DO UPDATE SET rows=rows+excluded.rows,"
                        "tokens=tokens+excluded.tokens,latest=MAX(latest,excluded.latest)",
                  {mark});
}

bool UsageSummary::present(UsageStore& store)
{
    bool found = false;
    store.rows("SELECT 1 FROM sqlite_master WHERE type='table' AND name='usage_totals'", {},
               [&](const SqliteStatement&) { found = true; });
    return found;
}

UsageSummary::Totals UsageSummary::totals(UsageStore& store)
{
    Totals totals;
    store.rows("SELECT events,resets FROM usage_totals WHERE id=1", {}, [&](const SqliteStatement& statement) {
        totals.events = statement.integer(0);
        totals.resets = statement.integer(1);
    });
    return totals;
}

std::vector<std::string> UsageSummary::projects(UsageStore& store, AgentSource source)
{
    std::vector<std::string> projects;
    store.rows("SELECT project FROM usage_projects WHERE source=? ORDER BY latest DESC", {sourceKey(source)},
               [&](const SqliteStatement& statement) { projects.push_back(statement.text(0)); });
    return projects;
}

std::int64_t UsageSummary::projectTokens(UsageStore& store, AgentSource source, const std::string& project)
{
    std::int64_t tokens = 0;
    store.rows("SELECT tokens FROM usage_projects WHERE source=? AND project=?", {sourceKey(source), project},
               [&](const SqliteStatement& statement) { tokens = statement.integer(0); });
    return tokens;
}

std::string UsageSummary::sourceKey(AgentSource source)
{
    return source == AgentSource::codex ? std::string() : std::string(AgentSources::rawValue(source));
}

} // namespace orvane
