#pragma once

namespace orvane {

class SqliteConnection;

// One transaction on a connection, rolled back when its owner goes without committing it, however
// it goes. A begin, commit or rollback that fails leaves the connection's errorCode() and
// errorMessage() saying why, for the caller to report before the transaction goes.
class SqliteTransaction
{
public:
    // Deferred takes its locks at the first read or write; immediate takes the write lock at once, so
    // that no read in it has to be upgraded to a write, which SQLite refuses at once instead of
    // waiting for the busy time-out.
    enum class Mode { deferred, immediate };

    // A connection that is closed, busy past its time-out, on a file that is no database or in a
    // transaction already begins none, and isOpen() is false.
    SqliteTransaction(const SqliteConnection& db, Mode mode);
    ~SqliteTransaction();

    SqliteTransaction(SqliteTransaction&& other) noexcept;
    SqliteTransaction& operator=(SqliteTransaction&&) = delete;
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // Begun and not yet committed or rolled back.
    bool isOpen() const { return open; }

    // False when SQLite refuses; whatever of the transaction SQLite kept open is then rolled back
    // when it goes.
    bool commit();
    // Ends it now, keeping nothing; false when SQLite refuses.
    bool rollback();

private:
    const SqliteConnection* db;
    bool open = false;

    bool end(const char* sql);
};

} // namespace orvane
