#include "store/UsageStore.h"

#include "base/PrivateFolder.h"
#include "store/CodexStatements.h"
#include "store/UsageSummary.h"
#include "text/InterfaceText.h"
#include "text/StoreError.h"
#include "text/TextFormat.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace orvane {
namespace {

constexpr int writableBusyTimeout = 3000;
// A store is confined to one queue, so its connection needs none of SQLite's locking of every call.
constexpr int confined = SQLITE_OPEN_NOMUTEX;
// A snapshot gives up quickly rather than stall the display queue.
constexpr int readOnlyBusyTimeout = 100;

// Set on every cache this program writes, so that it is told apart from another program's database.
constexpr std::int64_t applicationID = 0x4f52564e; // "ORVN"
// Caches written before the application id are recognised by their tables alone.
constexpr std::string_view ourTables[]
    = {"files",        "usage",        "sessions",       "agent_sessions",        "agent_projects",
       "thread_usage", "usage_totals", "usage_projects", "usage_summary_deferred"};

const char* const schema[] = {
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
    // Its key is all it holds: without a rowid it is one tree instead of a table and its key's index.
    "CREATE TABLE IF NOT EXISTS thread_usage(session TEXT NOT NULL,event_key TEXT NOT NULL,"
    "PRIMARY KEY(session,event_key)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS usage_project ON usage(project,ts)",
    // The snapshot's questions about one day (totals, models, the peak) are answered from the first
    // index alone, the tokens of a list of threads from the second, the latest session of a project
    // from the third. The first two also serve what an index on ts alone or on session alone would:
    // caches made before keep those two, which cost every insert without answering anything more.
    "CREATE INDEX IF NOT EXISTS usage_day ON usage(ts,session,model,input,output,cached,speed,project)",
    "CREATE INDEX IF NOT EXISTS usage_session_tokens ON usage(session,input,output)",
    "CREATE INDEX IF NOT EXISTS sessions_project ON sessions(project,updated)",
};

// The cache is ours, never a link to somewhere else that it would be written into.
bool isLink(const std::filesystem::path& database)
{
    struct stat status
    {
    };
    return lstat(database.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Project paths, thread titles and token counts are nobody else's business, whatever the creation
// mask; SQLite gives its log and index the file's mode when it makes them, those made before are set
// here. By path, without opening the files: closing a descriptor of a file would drop the locks that
// SQLite's connections of this process hold on it.
void keepPrivate(const std::filesystem::path& database)
{
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fchmodat(AT_FDCWD, (database.string() + suffix).c_str(), 0600, AT_SYMLINK_NOFOLLOW);
    }
}

} // namespace

UsageStore::UsageStore(std::filesystem::path root, const std::filesystem::path& database, bool readOnly)
    : root(std::move(root))
    , readOnly(readOnly)
    , file(database)
{
    if (readOnly) {
        openReadOnly(database);
    } else {
        openWritable(database);
    }
    noteIdentity();
}

UsageStore::~UsageStore() = default;

void UsageStore::openWritable(const std::filesystem::path& database)
{
    // A bare file name lives in the working folder, which exists; there is nothing to make.
    if (const auto folder = database.parent_path(); !folder.empty()) {
        PrivateFolder::create(folder);
    }
    if (isLink(database)) {
        throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::openCacheFailed)));
    }
    db = SqliteConnection(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | confined, writableBusyTimeout);
    if (!db.isOpen()) {
        throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::openCacheFailed)));
    }
    // A write that fires the summary triggers keeps a statement journal of the pages it changes;
    // in memory that is a copy, in a temporary file a write per page.
    execute("PRAGMA temp_store=MEMORY");
    // One write transaction from the start: the check and the schema see the same file, and no
    // read has to be upgraded to a write, which SQLite would refuse at once instead of waiting.
    const StoreError foreign(formatText(InterfaceTexts::chinese(InterfaceText::foreignCache), {database.string()}));
    SqliteTransaction transaction(db, SqliteTransaction::Mode::immediate);
    if (!transaction.isOpen()) {
        // A file that is no database at all is someone else's too.
        if (db.errorCode() == SQLITE_NOTADB) {
            throw foreign;
        }
        fail();
    }
    if (!holdsOurCacheOrNothing()) {
        throw foreign;
    }
    for (const char* sql : schema) {
        execute(sql);
    }
    if (pragmaNumber("application_id") != applicationID) {
        execute("PRAGMA application_id=" + std::to_string(applicationID));
    }
    commit(transaction);
    // Before the log is made, which takes the mode of the file.
    keepPrivate(database);
    switchToWriteAheadLog();
    UsageSummary::create(*this);
    loadCursors();
}

// Empty (new, or made by another process of ours a moment ago) or already a cache of ours.
bool UsageStore::holdsOurCacheOrNothing()
{
    const auto application = pragmaNumber("application_id");
    const auto version = pragmaNumber("user_version");
    std::vector<std::string> tables;
    rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", {},
         [&](const SqliteStatement& row) { tables.push_back(row.text(0)); });
    if (application == applicationID) {
        return true;
    }
    if (application != 0 || version != 0) {
        return false;
    }
    if (tables.empty()) {
        return true;
    }
    const auto ours = [](const std::string& name) {
        return std::find(std::begin(ourTables), std::end(ourTables), name) != std::end(ourTables);
    };
    return std::all_of(tables.begin(), tables.end(), ours)
        && std::find(tables.begin(), tables.end(), "usage") != tables.end();
}

ChangeStamp UsageStore::changeStamp()
{
    return {pragmaNumber("data_version"), db.totalChanges() - takenBack};
}

std::int64_t UsageStore::pragmaNumber(const char* name)
{
    std::int64_t value = 0;
    rows(std::string("PRAGMA ") + name, {}, [&](const SqliteStatement& row) { value = row.integer(0); });
    return value;
}

// Changing the journal mode takes a lock for which SQLite does not call its busy handler: another
// process opening the same cache at this moment makes it fail at once. The wait is made here
// instead, bounded by the same time-out.
void UsageStore::switchToWriteAheadLog()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writableBusyTimeout);
    while (true) {
        if (db.execute("PRAGMA journal_mode=WAL")) {
            return;
        }
        const int primary = db.errorCode() & 0xff;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= deadline) {
            fail();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void UsageStore::openReadOnly(const std::filesystem::path& database)
{
    if (isLink(database)) {
        throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::readCacheFailed)));
    }
    db = SqliteConnection(database, SQLITE_OPEN_READONLY | confined, readOnlyBusyTimeout);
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

void UsageStore::noteIdentity()
{
    struct stat status
    {
    };
    if (stat(file.c_str(), &status) == 0) {
        device = status.st_dev;
        inode = status.st_ino;
    }
}

bool UsageStore::replaced() const
{
    if (damaged) {
        return true;
    }
    struct stat status
    {
    };
    if (stat(file.c_str(), &status) != 0 || status.st_dev != device || status.st_ino != inode) {
        return true;
    }
    // A file overwritten in place keeps its identity; its header tells.
    static constexpr std::string_view header("SQLite format 3\0", 16);
    return db.fileStart(header.size()) != header;
}

void UsageStore::abandon()
{
    struct stat status
    {
    };
    // Still the same file, overwritten or damaged: what its log holds must not be written into it,
    // nor laid over it by the next connection, which would then take the file for a cache of ours.
    const bool sameFile = stat(file.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode;
    if (sameFile) {
        db.keepFromCheckpointOnClose();
    }
    codexStatements.reset();
    db = SqliteConnection();
    if (sameFile) {
        std::error_code ignored;
        std::filesystem::remove(file.string() + "-wal", ignored);
        std::filesystem::remove(file.string() + "-shm", ignored);
    }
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

SqliteTransaction UsageStore::begin(SqliteTransaction::Mode mode)
{
    SqliteTransaction transaction(db, mode);
    if (!transaction.isOpen()) {
        fail();
    }
    return transaction;
}

void UsageStore::commit(SqliteTransaction& transaction)
{
    if (!transaction.commit()) {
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

void UsageStore::noteFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        full = true;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        damaged = true;
        break;
    default:
        break;
    }
}

void UsageStore::fail()
{
    noteFailure(db.errorCode());
    throw StoreError(db.errorMessage());
}

} // namespace orvane
