#include "base/SqliteTransaction.h"

#include "base/SqliteConnection.h"

#include <utility>

namespace orvane {

SqliteTransaction::SqliteTransaction(const SqliteConnection& db, Mode mode)
    : db(&db)
    , open(db.execute(mode == Mode::immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED"))
{
}

// Nothing is reported from here: the failure that ends a transaction early is the one its caller
// reports. A transaction that SQLite already rolled back itself on that failure (a full disk, an
// I/O error) is not rolled back again, which could only fail and overwrite the error's message.
SqliteTransaction::~SqliteTransaction()
{
    if (open && db->inTransaction()) {
        db->execute("ROLLBACK");
    }
}

SqliteTransaction::SqliteTransaction(SqliteTransaction&& other) noexcept
    : db(other.db)
    , open(std::exchange(other.open, false))
{
}

bool SqliteTransaction::commit()
{
    return end("COMMIT");
}

bool SqliteTransaction::rollback()
{
    return end("ROLLBACK");
}

// A refused end leaves the transaction open, so that the destructor rolls back what SQLite kept.
bool SqliteTransaction::end(const char* sql)
{
    if (!open || !db->execute(sql)) {
        return false;
    }
    open = false;
    return true;
}

} // namespace orvane
