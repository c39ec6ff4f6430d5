/*
 * Fills a SQLite file for a test and turns a failed open, prepare or step into an exception.
 * execute() takes plain SQL, while run() prepares one statement, binds the cells to its parameters
 * and steps it once.
 */
#include "support/TestDatabase.h"

#include <stdexcept>

namespace orvane::testing {

TestDatabase::TestDatabase(const std::filesystem::path& file)
    : db(file)
{
    if (!db.isOpen()) {
        throw std::runtime_error("cannot open test database " + file.string());
    }
}

void TestDatabase::execute(const std::string& sql)
{
    if (!db.execute(sql)) {
        throw std::runtime_error(sql + ": " + db.errorMessage());
    }
}

void TestDatabase::run(const std::string& sql, const std::vector<Cell>& cells)
{
    auto statement = db.prepare(sql);
    if (!statement.prepared()) {
        throw std::runtime_error(sql + ": " + db.errorMessage());
    }
    for (std::size_t index = 0; index < cells.size(); ++index) {
        // SQLite numbers parameters from 1, so cells[0] goes to position 1.
        const int position = static_cast<int>(index) + 1;
        const auto& cell = cells[index];
        // A nullptr cell matches none of the branches and stays unbound, which SQLite reads as
        // NULL.
        if (const auto* integer = std::get_if<std::int64_t>(&cell)) {
            statement.bindInteger(position, *integer);
        } else if (const auto* real = std::get_if<double>(&cell)) {
            statement.bindReal(position, *real);
        } else if (const auto* text = std::get_if<std::string>(&cell)) {
            statement.bindText(position, *text);
        } else if (const auto* blob = std::get_if<Blob>(&cell)) {
            statement.bindBlob(position, blob->bytes);
        }
    }
    if (statement.step() == SqliteStatement::Step::failed) {
        throw std::runtime_error(sql + ": " + db.errorMessage());
    }
}

} // namespace orvane::testing
