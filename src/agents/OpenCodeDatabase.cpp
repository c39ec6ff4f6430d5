#include "agents/OpenCodeDatabase.h"

#include "base/SqliteText.h"
#include "text/StoreError.h"

#include <sqlite3.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

constexpr int busyTimeoutMilliseconds = 250;

const char* const query = "SELECT s.id,s.directory,s.title,s.time_updated,m.id,"
                          "json_extract(m.data,'$.modelID'),json_extract(m.data,'$.tokens'),"
                          "json_extract(m.data,'$.time.created'),json_extract(m.data,'$.time.completed') "
                          "FROM session s LEFT JOIN message m ON m.session_id=s.id "
                          "AND json_extract(m.data,'$.role')='assistant' "
                          "ORDER BY s.id,m.time_created";

const char* const interrupted = "OpenCode 读取中断";

bool busy(int result)
{
    return (result & 0xFF) == SQLITE_BUSY || (result & 0xFF) == SQLITE_LOCKED;
}

enum Column { sessionID, directory, title, updated, messageID, modelID, tokens, created, completed };

class Connection
{
public:
    explicit Connection(const std::filesystem::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            throw StoreError("OpenCode 数据库无法打开");
        }
        sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db = nullptr;
};

// Ends the read transaction without changes, however the read ends.
class ReadTransaction
{
public:
    explicit ReadTransaction(sqlite3* db)
        : db(db)
    {
        if (sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw StoreError("OpenCode 快照失败");
        }
    }
    ~ReadTransaction() { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* db;
};

class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        const int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (result != SQLITE_OK || statement == nullptr) {
            sqlite3_finalize(statement);
            // Preparing reads the schema, so OpenCode's writer can hold us off here already; that
            // is an interrupted read, not a changed format.
            throw StoreError(busy(result) ? interrupted : "OpenCode 数据格式有变");
        }
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* statement = nullptr;
};

OpenCodeDatabase::Session session(sqlite3_stmt* row)
{
    OpenCodeDatabase::Session result;
    result.session.source = AgentSource::opencode;
    result.session.id = sqliteText(row, sessionID);
    result.session.project = sqliteText(row, directory);
    result.session.title = sqliteText(row, title);
    result.session.updated = sqlite3_column_double(row, updated) / 1000;
    result.info = {{"id", result.session.id}, {"directory", result.session.project}, {"title", result.session.title}};
    return result;
}

// The message of a row, or none when the row joined no message or its token counts are not an
// object. A message without readable counts is left out alone: it must not hide every other one.
std::optional<nlohmann::json> message(sqlite3_stmt* row)
{
    const auto id = sqliteText(row, messageID);
    if (id.empty()) {
        return std::nullopt;
    }
    auto counts = nlohmann::json::parse(sqliteText(row, tokens), nullptr, false);
    if (!counts.is_object()) {
        return std::nullopt;
    }
    nlohmann::json time = {{"created", sqlite3_column_double(row, created)}};
    if (sqlite3_column_type(row, completed) != SQLITE_NULL) {
        time["completed"] = sqlite3_column_double(row, completed);
    }
    return nlohmann::json {{"id", id},
                           {"role", "assistant"},
                           {"modelID", sqliteText(row, modelID)},
                           {"tokens", std::move(counts)},
                           {"time", std::move(time)}};
}

} // namespace

std::filesystem::path OpenCodeDatabase::defaultLocation(const std::filesystem::path& dataHome)
{
    return dataHome / "opencode" / "opencode.db";
}

std::vector<OpenCodeDatabase::Session> OpenCodeDatabase::read(const std::filesystem::path& database)
{
    std::error_code error;
    if (!std::filesystem::exists(database, error)) {
        return {};
    }
    // Declared in this order so that the statement is finalised before the rollback, and the
    // rollback runs before the close.
    Connection connection(database);
    ReadTransaction transaction(connection.db);
    Statement statement(connection.db, query);

    std::vector<Session> sessions;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.statement)) == SQLITE_ROW) {
        auto current = session(statement.statement);
        if (sessions.empty() || sessions.back().session.id != current.session.id) {
            sessions.push_back(std::move(current));
        } else {
            sessions.back().session = std::move(current.session);
            sessions.back().info = std::move(current.info);
        }
        if (auto found = message(statement.statement)) {
            sessions.back().messages.push_back(std::move(*found));
        }
    }
    if (result != SQLITE_DONE) {
        throw StoreError(interrupted);
    }
    return sessions;
}

} // namespace orvane
