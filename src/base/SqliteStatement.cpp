/*
 * Wraps one prepared statement: values are bound, step() runs it row by row, the column readers
 * take values from the current row, and reset() makes it ready for another run. A null statement
 * stands for one that was not prepared. The bind calls test for it themselves, while the readers
 * and reset() rely on SQLite accepting null there.
 */
#include "base/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace orvane {

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement(std::exchange(other.statement, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        // The old statement is finalised first, since its pointer is about to be overwritten. The
        // self-move test keeps it from finalising the one it should keep.
        sqlite3_finalize(statement);
        statement = std::exchange(other.statement, nullptr);
    }
    return *this;
}

void SqliteStatement::bindText(int index, std::string_view text)
{
    if (statement == nullptr) {
        return;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy before the call returns.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindTextInPlace(int index, std::string_view text)
{
    if (statement == nullptr) {
        return;
    }
    // SQLITE_STATIC makes SQLite keep the caller's pointer, which saves the copy for large texts
    // but ties the binding to the caller's buffer.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void SqliteStatement::bindBlob(int index, std::string_view bytes)
{
    if (statement == nullptr) {
        return;
    }
    // A view whose data pointer is null, such as a default-made one, binds NULL and not an empty
    // blob.
    sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindInteger(int index, std::int64_t integer)
{
    if (statement == nullptr) {
        return;
    }
    sqlite3_bind_int64(statement, index, integer);
}

void SqliteStatement::bindReal(int index, double real)
{
    if (statement == nullptr) {
        return;
    }
    sqlite3_bind_double(statement, index, real);
}

void SqliteStatement::bindNull(int index)
{
    if (statement == nullptr) {
        return;
    }
    sqlite3_bind_null(statement, index);
}

SqliteStatement::Step SqliteStatement::step()
{
    if (statement == nullptr) {
        return Step::failed;
    }
    switch (sqlite3_step(statement)) {
    case SQLITE_ROW:
        return Step::row;
    case SQLITE_DONE:
        return Step::done;
    default:
        // A busy database, a broken constraint and an I/O error all end here; errorMessage() tells
        // them apart.
        return Step::failed;
    }
}

void SqliteStatement::reset()
{
    // The result code repeats the failure of the last step, which step() has already reported, so
    // it is dropped.
    sqlite3_reset(statement);
}

void SqliteStatement::clearBindings()
{
    if (statement == nullptr) {
        return;
    }
    sqlite3_clear_bindings(statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

std::string SqliteStatement::text(int column) const
{
    // The text first, then its length: asking for the length first could convert the value twice.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr ? std::string()
                           : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::string_view SqliteStatement::blob(int column) const
{
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both read as an
    // empty view; isNull() tells them apart.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return bytes == nullptr
        ? std::string_view()
        : std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::int64_t SqliteStatement::integer(int column) const
{
    // NULL reads as 0, and a text value is converted by SQLite's own rules.
    return sqlite3_column_int64(statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(statement, column);
}

std::string SqliteStatement::errorMessage() const
{
    // Without a statement there is no connection to ask, so a fixed SQLite message stands in.
    sqlite3* db = statement == nullptr ? nullptr : sqlite3_db_handle(statement);
    return db == nullptr ? std::string(sqlite3_errstr(SQLITE_MISUSE)) : std::string(sqlite3_errmsg(db));
}

} // namespace orvane
