#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace orvane {

// One prepared statement, finalised when its owner goes; made by SqliteConnection::prepare.
// Parameters count from 1 and columns from 0, as in SQLite. One that is not prepared binds nothing,
// fails to step and reads NULL, so a caller may test prepared() once at the end.
class SqliteStatement
{
public:
    enum class Step { row, done, failed };

    SqliteStatement() = default;
    ~SqliteStatement();

    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool prepared() const { return statement != nullptr; }

    // Text is copied, so it may go before the statement runs.
    void bindText(int index, std::string_view text);
    // Text is not copied: it must stay untouched until the statement was stepped and reset.
    void bindTextInPlace(int index, std::string_view text);
    void bindBlob(int index, std::string_view bytes);
    void bindInteger(int index, std::int64_t integer);
    void bindReal(int index, double real);
    void bindNull(int index);

    // A statement that is not prepared fails.
    Step step();
    // Ready to run again, with the parameters bound as they were.
    void reset();
    void clearBindings();

    int columnCount() const;
    bool isNull(int column) const;
    // NULL reads as the empty text; embedded NUL bytes are kept.
    std::string text(int column) const;
    // Valid until the next step, reset or read of the same column as another type.
    std::string_view blob(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;

    // SQLite's message for the last failure on the statement's connection.
    std::string errorMessage() const;

private:
    friend class SqliteConnection;
    explicit SqliteStatement(sqlite3_stmt* statement)
        : statement(statement)
    {
    }

    sqlite3_stmt* statement = nullptr;
};

} // namespace orvane
