#include "store/UsageStore.h"

#include "store/UsageSummary.h"
#include "text/InterfaceText.h"
#include "text/StoreError.h"

#include <sqlite3.h>

namespace orvane {
namespace {

constexpr int writableBusyTimeout = 3000;
// A snapshot gives up quickly rather than stall the display queue.
constexpr int readOnlyBusyTimeout = 100;

const char* const schema[] = {
    "PRAGMA journal_mode=WAL",
    // A write that fires the summary triggers keeps a statement journal of the pages it changes;
    // in memory that is a copy, in a temporary file a write per page.
    "PRAGMA temp_store=MEMORY",
    "CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY,state TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS usage(event_key TEXT PRIMARY KEY,ts REAL NOT NULL,project TEXT NOT NULL,"
    "model TEXT NOT NULL,input INTEGER NOT NULL,cached INTEGER NOT NULL,output INTEGER NOT NULL,"
    "reasoning INTEGER NOT NULL,speed REAL,reset INTEGER NOT NULL,session TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions(id TEXT PRIMARY KEY,project TEXT NOT NULL,model TEXT NOT NULL,"
    "running INTEGER NOT NULL,updated REAL NOT NULL,turn_start REAL,last_speed REAL,last_speed_at REAL,"
    "history_speed REAL,history_speed_at REAL)",
    "CREATE TABLE IF NOT EXISTS agent_sessions(id TEXT PRIMARY KEY,source TEXT NOT NULL,title TEXT NOT NULL,"
    "project TEXT NOT NULL,updated REAL NOT NULL,runtime_known INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS agent_projects(id TEXT PRIMARY KEY,name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS thread_usage(session TEXT NOT NULL,event_key TEXT NOT NULL,"
    "PRIMARY KEY(session,event_key))",
    "CREATE INDEX IF NOT EXISTS usage_time ON usage(ts)",
    "CREATE INDEX IF NOT EXISTS usage_project ON usage(project,ts)",
    "CREATE INDEX IF NOT EXISTS usage_session ON usage(session)",
    // The snapshot's questions about one day (totals, models, the peak) are answered from the first
    // index alone, the tokens of a list of threads from the second, the latest session of a project
    // from the third.
    "CREATE INDEX IF NOT EXISTS usage_day ON usage(ts,session,model,input,output,cached,speed,project)",
    "CREATE INDEX IF NOT EXISTS usage_session_tokens ON usage(session,input,output)",
    "CREATE INDEX IF NOT EXISTS sessions_project ON sessions(project,updated)",
};

} // namespace

UsageStore::UsageStore(std::filesystem::path root, const std::filesystem::path& database, bool readOnly)
    : root(std::move(root))
    , readOnly(readOnly)
{
    if (readOnly) {
        openReadOnly(database);
    } else {
        openWritable(database);
    }
}

UsageStore::~UsageStore() = default;

void UsageStore::openWritable(const std::filesystem::path& database)
{
    // A bare file name lives in the working folder, which exists; there is nothing to make.
    if (const auto folder = database.parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder);
    }
    db = SqliteConnection(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, writableBusyTimeout);
    if (!db.isOpen()) {
        throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::openCacheFailed)));
    }
    for (const char* sql : schema) {
        execute(sql);
    }
    UsageSummary::create(*this);
    loadCursors();
}

void UsageStore::openReadOnly(const std::filesystem::path& database)
{
    db = SqliteConnection(database, SQLITE_OPEN_READONLY, readOnlyBusyTimeout);
    if (!db.isOpen()) {
        throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::readCacheFailed)));
    }
}

void UsageStore::loadCursors()
{
    rows("SELECT path,state FROM files", {}, [this](const SqliteStatement& statement) {
        try {
            cursors[statement.text(0)] = FileCursor::decoded(statement.text(1));
        } catch (const std::exception&) {
            // Left in the table; the file is read from its start and the row overwritten.
        }
    });
}

void UsageStore::execute(const std::string& sql, const std::vector<SqlValue>& parameters)
{
    auto statement = prepare(sql);
    bind(parameters, statement);
    if (statement.step() == SqliteStatement::Step::failed) {
        fail();
    }
}

void UsageStore::rows(const std::string& sql, const std::vector<SqlValue>& parameters,
                      const std::function<void(const SqliteStatement&)>& body)
{
    auto statement = prepare(sql);
    bind(parameters, statement);
    auto result = SqliteStatement::Step::row;
    while ((result = statement.step()) == SqliteStatement::Step::row) {
        body(statement);
    }
    if (result != SqliteStatement::Step::done) {
        fail();
    }
}

SqliteStatement UsageStore::prepare(const std::string& sql)
{
    auto statement = db.prepare(sql);
    if (!statement.prepared()) {
        fail();
    }
    return statement;
}

void UsageStore::bind(const std::vector<SqlValue>& parameters, SqliteStatement& statement)
{
    int index = 1;
    for (const auto& parameter : parameters) {
        std::visit(
            [&](const auto& value) {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    statement.bindText(index, value);
                } else if constexpr (std::is_same_v<Value, std::int64_t>) {
                    statement.bindInteger(index, value);
                } else if constexpr (std::is_same_v<Value, double>) {
                    statement.bindReal(index, value);
                } else {
                    statement.bindNull(index);
                }
            },
            parameter.value());
        ++index;
    }
}

void UsageStore::fail() const
{
    throw StoreError(db.errorMessage());
}

} // namespace orvane
