#include "agents/AntigravityRows.h"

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
bool attempt(const std::string& name, int flags, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK;
    bool succeeded = false;
    if (opened) {
        sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && statement != nullptr) {
            int result = sqlite3_step(statement);
            succeeded = result == SQLITE_DONE || result == SQLITE_ROW;
            while (result == SQLITE_ROW) {
                row(statement);
                result = sqlite3_step(statement);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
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
                         const std::function<void(sqlite3_stmt*)>& row)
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
