#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

namespace orvane::testing {

TestDatabase::TestDatabase(const std::filesystem::path& file)
{
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open test database " + file.string());
    }
}

TestDatabase::~TestDatabase()
{
    sqlite3_close(db);
}

void TestDatabase::execute(const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message == nullptr ? "failed" : message;
        sqlite3_free(message);
        throw std::runtime_error(sql + ": " + text);
    }
}

void TestDatabase::run(const std::string& sql, const std::vector<Cell>& cells)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const int position = static_cast<int>(index) + 1;
        const auto& cell = cells[index];
        if (const auto* integer = std::get_if<std::int64_t>(&cell)) {
            sqlite3_bind_int64(statement, position, *integer);
        } else if (const auto* real = std::get_if<double>(&cell)) {
            sqlite3_bind_double(statement, position, *real);
        } else if (const auto* text = std::get_if<std::string>(&cell)) {
            sqlite3_bind_text(statement, position, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else if (const auto* blob = std::get_if<Blob>(&cell)) {
            sqlite3_bind_blob(statement, position, blob->bytes.data(), static_cast<int>(blob->bytes.size()),
                              SQLITE_TRANSIENT);
        }
    }
    const int result = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
}

} // namespace orvane::testing
