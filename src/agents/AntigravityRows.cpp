#include "agents/AntigravityRows.h"

#include "base/SqliteConnection.h"

#include <sqlite3.h>

namespace orvane {
namespace {

constexpr int busyTimeoutMilliseconds = 75;

// The path as the path part of a file URI: SQLite decodes %HH there, and '?' or '#' in a folder
// name must not start the query or fragment.
std::string uriPath(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char character : path) {
        const auto byte = static_cast<unsigned char>(character);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            encoded += character;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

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
    const auto uri = "file:" + uriPath(database.lexically_normal().string()) + "?immutable=1";
    attempt(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, sql, row);
}

} // namespace orvane
