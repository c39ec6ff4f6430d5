#include "agents/AntigravityRows.h"

#include "agents/ImmutableUri.h"
#include "base/SqliteConnection.h"

#include <sqlite3.h>

namespace orvane {
namespace {

constexpr int busyTimeoutMilliseconds = 75;

// One attempt: true when the statement ran, even with no rows. Once a row was delivered the attempt
// counts as done, so a retry never delivers rows twice.
bool attempt(const std::string& name, int flags, const std::string& sql,
             const std::function<void(const SqliteStatement&)>& row)
{
    const SqliteConnection db(name, flags, busyTimeoutMilliseconds);
    auto statement = db.prepare(sql);
    auto result = statement.step();
    const bool succeeded = result != SqliteStatement::Step::failed;
    while (result == SqliteStatement::Step::row) {
        row(statement);
        result = statement.step();
    }
    return succeeded;
}

bool unlinkedFile(const std::filesystem::path& path)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return !error && resolved == path.lexically_normal();
}

} // namespace

void readAntigravityRows(const std::filesystem::path& database, const std::string& sql,
                         const std::function<void(const SqliteStatement&)>& row)
{
    if (!unlinkedFile(database)) {
        return;
    }
    // NOFOLLOW also refuses a link swapped in after the check above.
    if (attempt(database.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, sql, row)) {
        return;
    }
    std::error_code error;
    auto wal = database;
    wal += "-wal";
    if (std::filesystem::exists(std::filesystem::symlink_status(wal, error))) {
        return;
    }
    attempt(immutableUri(database.lexically_normal()), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
            sql, row);
}

} // namespace orvane
