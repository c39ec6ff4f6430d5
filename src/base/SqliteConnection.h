#pragma once

#include "base/SqliteStatement.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace orvane {

// One open SQLite database, closed when its owner goes. A failed open leaves nothing open, so
// isOpen() tells the caller whether to go on; statements prepared from it must go first.
class SqliteConnection
{
public:
    // The flags of sqlite3_open_v2, by default read-write and created when missing; a busy time-out
    // of zero leaves SQLite's default of failing at once.
    explicit SqliteConnection(const std::string& name, int flags = defaultFlags, int busyTimeoutMilliseconds = 0);
    // Opens nothing.
    SqliteConnection() = default;
    ~SqliteConnection();

    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool isOpen() const { return db != nullptr; }

    // Not prepared when the database is closed or SQLite refuses the text; errorCode() and
    // errorMessage() then say why.
    SqliteStatement prepare(std::string_view sql) const;
    // Runs statements that bind nothing and return no rows; false when one fails.
    bool execute(const std::string& sql) const;

    // A transaction was begun and has not ended yet: neither committed nor rolled back, by the
    // caller or by SQLite itself after a failure.
    bool inTransaction() const;

    // Rows inserted, changed or deleted since the connection opened, by triggers too.
    std::int64_t totalChanges() const;

    int errorCode() const;
    std::string errorMessage() const;

    // For the SQLite calls that need two connections at once (backup).
    sqlite3* handle() const { return db; }

    // The first bytes of the main database file as they are on disk now, read through SQLite's own
    // handle: opening the file once more and closing it would drop SQLite's locks on it.
    std::string fileStart(std::size_t bytes) const;
    // Closing then writes nothing more into the file, the write-ahead log staying as it is.
    void keepFromCheckpointOnClose() const;

private:
    static const int defaultFlags;

    sqlite3* db = nullptr;
};

} // namespace orvane
