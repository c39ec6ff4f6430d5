#include "agents/OpenCodeDatabase.h"

#include "agents/ImmutableUri.h"
#include "base/SqliteConnection.h"
#include "base/SqliteTransaction.h"
#include "text/InterfaceText.h"
#include "text/StoreError.h"

#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <string>

namespace orvane {
namespace {

constexpr int busyTimeoutMilliseconds = 250;

const char* const query = "SELECT s.id,s.directory,s.title,s.time_updated,m.id,"
                          "json_extract(m.data,'$.modelID'),json_extract(m.data,'$.tokens'),"
                          "json_extract(m.data,'$.time.created'),json_extract(m.data,'$.time.completed') "
                          "FROM session s LEFT JOIN message m ON m.session_id=s.id "
                          "AND json_extract(m.data,'$.role')='assistant' "
                          "ORDER BY s.id,m.time_created";

StoreError failure(InterfaceText text)
{
    return StoreError(std::string(InterfaceTexts::chinese(text)));
}

bool busy(int result)
{
    return (result & 0xFF) == SQLITE_BUSY || (result & 0xFF) == SQLITE_LOCKED;
}

enum Column { sessionID, directory, title, updated, messageID, modelID, tokens, created, completed };

// Whether the file is a database in write-ahead-log mode (both format versions of its header 2).
bool writeAheadLogged(const std::filesystem::path& file)
{
    constexpr std::streamsize versions = 18;
    char header[versions + 2] = {};
    std::ifstream stream(file, std::ios::binary);
    return stream.read(header, sizeof header) && header[versions] == 2 && header[versions + 1] == 2;
}

// Even a read-only connection to a database in write-ahead-log mode makes the log and its index
// beside it, and leaves them there when it is the last to go. While OpenCode runs they are there
// already and the read joins them. While it does not, the file alone holds every committed change,
// and is read as it is, making nothing: OpenCode starting meanwhile writes into its new log, not into
// the file, which changes only when that log is checkpointed, long after this read.
SqliteConnection connection(const std::filesystem::path& file)
{
    std::error_code error;
    const bool alone = writeAheadLogged(file) && !std::filesystem::exists(file.string() + "-wal", error) && !error;
    SqliteConnection opened(alone ? immutableUri(file) : file.string(),
                            alone ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READONLY,
                            busyTimeoutMilliseconds);
    if (!opened.isOpen()) {
        throw failure(InterfaceText::openCodeDatabaseFailed);
    }
    return opened;
}

SqliteStatement statement(const SqliteConnection& db, const char* sql)
{
    auto prepared = db.prepare(sql);
    if (!prepared.prepared()) {
        // Preparing reads the schema, so OpenCode's writer can hold us off here already; that is an
        // interrupted read, not a changed format.
        throw failure(busy(db.errorCode()) ? InterfaceText::openCodeReadInterrupted
                                           : InterfaceText::openCodeFormatChanged);
    }
    return prepared;
}

OpenCodeDatabase::Session session(const SqliteStatement& row)
{
    OpenCodeDatabase::Session result;
    result.session.source = AgentSource::opencode;
    result.session.id = row.text(sessionID);
    result.session.project = row.text(directory);
    result.session.title = row.text(title);
    result.session.updated = row.real(updated) / 1000;
    result.info = {{"id", result.session.id}, {"directory", result.session.project}, {"title", result.session.title}};
    return result;
}

// The message of a row, or none when the row joined no message or its token counts are JSON but no
// object. Counts that are no JSON at all (missing among them) throw the JSON reader's error and end
// the read: OpenCode writes an assistant message with its counts, zero, from the moment it starts,
// so such a message is no running one but a database this reader no longer understands.
std::optional<nlohmann::json> message(const SqliteStatement& row)
{
    const auto id = row.text(messageID);
    if (id.empty()) {
        return std::nullopt;
    }
    auto counts = nlohmann::json::parse(row.text(tokens));
    if (!counts.is_object()) {
        return std::nullopt;
    }
    nlohmann::json time = {{"created", row.real(created)}};
    if (!row.isNull(completed)) {
        time["completed"] = row.real(completed);
    }
    return nlohmann::json {{"id", id},
                           {"role", "assistant"},
                           {"modelID", row.text(modelID)},
                           {"tokens", std::move(counts)},
                           {"time", std::move(time)}};
}

} // namespace

std::filesystem::path OpenCodeDatabase::defaultLocation(const std::filesystem::path& dataHome)
{
    return dataHome / "opencode" / "opencode.db";
}

std::vector<OpenCodeDatabase::Session> OpenCodeDatabase::read(const std::filesystem::path& database)
{
    std::error_code error;
    if (!std::filesystem::exists(database, error)) {
        return {};
    }
    // Declared in this order so that the statement is finalised before the rollback, and the
    // rollback runs before the close.
    const auto db = connection(database);
    // Never committed: the read ends without changes, however it ends.
    const SqliteTransaction transaction(db, SqliteTransaction::Mode::deferred);
    if (!transaction.isOpen()) {
        throw failure(InterfaceText::openCodeSnapshotFailed);
    }
    auto rows = statement(db, query);

    std::vector<Session> sessions;
    auto result = SqliteStatement::Step::row;
    while ((result = rows.step()) == SqliteStatement::Step::row) {
        auto current = session(rows);
        if (sessions.empty() || sessions.back().session.id != current.session.id) {
            sessions.push_back(std::move(current));
        } else {
            sessions.back().session = std::move(current.session);
            sessions.back().info = std::move(current.info);
        }
        if (auto found = message(rows)) {
            sessions.back().messages.push_back(std::move(*found));
        }
    }
    if (result != SqliteStatement::Step::done) {
        throw failure(InterfaceText::openCodeReadInterrupted);
    }
    return sessions;
}

} // namespace orvane
