/*
 * Owns one SQLite handle and passes calls on to it, a null handle standing for a database that is
 * not open. The calls test for null first, so a closed connection answers with a failure or an
 * empty result. Moving hands the handle over and leaves the source closed.
 */
#include "base/SqliteConnection.h"

#include <sqlite3.h>

#include <utility>

namespace orvane {

const int SqliteConnection::defaultFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

SqliteConnection::SqliteConnection(const std::string& name, int flags, int busyTimeoutMilliseconds)
{
    // SQLite hands out a handle even when the open fails, to carry the message; nothing is kept open.
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // The handle of a failed open must be released too. Its message goes with it, so the error
        // calls report just SQLITE_CANTOPEN afterwards.
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    if (busyTimeoutMilliseconds > 0) {
        sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    }
}

SqliteConnection::~SqliteConnection()
{
    // Does nothing on null. SQLite refuses to close while statements are unfinalised, which is why
    // they must go first.
    sqlite3_close(db);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : db(std::exchange(other.db, nullptr))
{
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    // Moving onto itself would otherwise close the handle and then keep it.
    if (this != &other) {
        sqlite3_close(db);
        db = std::exchange(other.db, nullptr);
    }
    return *this;
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) const
{
    sqlite3_stmt* statement = nullptr;
    // The length is passed along, so the view needs no closing NUL. With no tail pointer asked
    // for, text after the first statement is ignored.
    if (db == nullptr
        || sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return SqliteStatement();
    }
    return SqliteStatement(statement);
}

bool SqliteConnection::execute(const std::string& sql) const
{
    return db != nullptr && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteConnection::inTransaction() const
{
    // SQLite leaves autocommit mode at BEGIN and returns to it when the transaction ends, so zero
    // means one is running.
    return db != nullptr && sqlite3_get_autocommit(db) == 0;
}

std::int64_t SqliteConnection::totalChanges() const
{
    return db != nullptr ? sqlite3_total_changes64(db) : 0;
}

int SqliteConnection::errorCode() const
{
    return db == nullptr ? SQLITE_CANTOPEN : sqlite3_errcode(db);
}

std::string SqliteConnection::errorMessage() const
{
    return db == nullptr ? std::string(sqlite3_errstr(SQLITE_CANTOPEN)) : std::string(sqlite3_errmsg(db));
}

std::string SqliteConnection::fileStart(std::size_t bytes) const
{
    sqlite3_file* file = nullptr;
    // A database with no open file behind it, such as one in memory, has no methods to read with.
    if (db == nullptr || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK
        || file == nullptr || file->pMethods == nullptr) {
        return {};
    }
    std::string start(bytes, '\0');
    // A short or failed read gives no text, which matches no header.
    if (file->pMethods->xRead(file, start.data(), static_cast<int>(bytes), 0) != SQLITE_OK) {
        return {};
    }
    return start;
}

void SqliteConnection::keepFromCheckpointOnClose() const
{
    if (db != nullptr) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
}

} // namespace orvane
