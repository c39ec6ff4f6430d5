#pragma once

#include "agents/AgentBatch.h"
#include "agents/AgentSource.h"
#include "agents/ViewedContext.h"
#include "base/SqliteConnection.h"
#include "base/SqliteTransaction.h"
#include "store/ChangeStamp.h"
#include "store/DayCalendar.h"
#include "store/FileCursor.h"
#include "store/SqlValue.h"
#include "store/UsageSnapshot.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane {

struct CodexOutcome;
struct CodexStatements;
struct CodexUsageRow;

// One connection to the usage cache, writable or read-only, confined to one queue.
class UsageStore final
{
public:
    // The cache file in the support folder, taking over the former product's cache first when only
    // that one exists.
    static std::filesystem::path defaultDatabase(const std::filesystem::path& applicationSupport);

    UsageStore(std::filesystem::path root, const std::filesystem::path& database, bool readOnly = false);
    ~UsageStore();

    UsageStore(const UsageStore&) = delete;
    UsageStore& operator=(const UsageStore&) = delete;

    void execute(const std::string& sql, const std::vector<SqlValue>& parameters = {});
    void rows(const std::string& sql, const std::vector<SqlValue>& parameters,
              const std::function<void(const SqliteStatement&)>& body);
    // A transaction on the cache, rolled back when it goes uncommitted. One that cannot begin or
    // commit throws as a failed statement does.
    SqliteTransaction begin(SqliteTransaction::Mode mode);
    void commit(SqliteTransaction& transaction);

    // Codex session-log ingest
    // Longer lines of a Codex log are skipped whole: no real line comes near it.
    static constexpr std::size_t codexLineLimit = 1'048'576;
    // Reads what was appended to the Codex session logs under root since the last pass; a file that
    // fails becomes one entry of `warnings` and the others are still read.
    void synchronize();

    // Agent batch import and session lists
    // Stores one reading pass in one transaction, merged with what earlier passes stored; on failure
    // nothing of the batch is kept.
    void importAgents(const AgentBatch& batch);
    // The cached sessions of one source, most recently updated first.
    std::vector<AgentSession> agentSessions(AgentSource source);
    // Antigravity project key -> display name.
    std::map<std::string, std::string> antigravityProjectLabels();

    // Usage snapshot
    // Totals, speeds and running state for one source and one day, of the given project or else of
    // the viewed thread and its project. `now` defaults to the current time; `peakDate` picks the
    // day of the peak speed (default: the day of `now`). A read-only store answers from one read
    // transaction so that every figure comes from the same state of the cache.
    UsageSnapshot snapshot(const std::optional<std::string>& project = std::nullopt,
                           const std::optional<ViewedContext>& viewed = std::nullopt,
                           AgentSource source = AgentSource::codex, std::optional<double> now = std::nullopt,
                           const DayCalendar& calendar = DayCalendar(), std::optional<double> peakDate = std::nullopt);

    // The file at the cache's path is no longer the one this store opened (removed, another file put in
    // its place, its header overwritten), or SQLite found the cache damaged: the store must go, and a
    // new one opened on the path.
    bool replaced() const;
    // Closes the store because it was replaced, writing nothing more into a file that now holds
    // something else; the store is of no use afterwards.
    void abandon();
    // This connection's view of the cache (an import that found nothing new takes its changes back,
    // so the stamp stays).
    ChangeStamp changeStamp();

    const std::filesystem::path root;
    const bool readOnly;
    std::size_t fileCount = 0;
    std::vector<std::string> warnings;
    // A write failed for want of space since this was last cleared.
    bool full = false;

private:
    SqliteConnection db;
    std::filesystem::path file;
    // The opened file's identity.
    dev_t device = 0;
    ino_t inode = 0;
    bool damaged = false;
    // Rows changed by imports that were taken back, left out of the change stamp.
    std::int64_t takenBack = 0;
    std::unordered_map<std::string, FileCursor> cursors;
    // After the connection, so that they are finalised before it closes.
    std::unique_ptr<CodexStatements> codexStatements;

    void openWritable(const std::filesystem::path& database);
    void openReadOnly(const std::filesystem::path& database);
    bool holdsOurCacheOrNothing();
    std::int64_t pragmaNumber(const char* name);
    void switchToWriteAheadLog();
    void loadCursors();

    SqliteStatement prepare(const std::string& sql);
    static void bind(const std::vector<SqlValue>& parameters, SqliteStatement& statement);
    [[noreturn]] void fail();
    // Keeps what a failure tells about the file: full or damaged.
    void noteFailure(int code);
    void noteIdentity();

    // Codex session-log ingest internals: the logs are read by CodexLogReader, here their rows are
    // stored, one log per transaction, in the pass's order.
    void store(const std::filesystem::path& file, CodexOutcome& outcome);
    void insertRows(const std::vector<CodexUsageRow>& rows);

    // Agent batch import internals
    struct AgentImportStatements;
    void importAgentSession(AgentImportStatements& statements, const AgentSession& session);
    // The events' keys and their sessions' keys are made once per import, in the events' order.
    void importUsage(AgentImportStatements& statements, const std::vector<AgentEvent>& events,
                     const std::vector<std::string>& eventKeys, const std::vector<std::string>& sessionKeys,
                     std::size_t first, std::size_t count);
    void recordSpeed(AgentImportStatements& statements, const AgentEvent& event, const std::string& sessionKey);
    void stepPrepared(SqliteStatement& statement, const std::vector<SqlValue>& parameters);
    void stepBound(SqliteStatement& statement);
};

} // namespace orvane
