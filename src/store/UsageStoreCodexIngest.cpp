#include "base/DirectoryWalk.h"
#include "base/FileTail.h"
#include "store/CodexLogReader.h"
#include "store/CodexStatements.h"
#include "store/RowBatches.h"
#include "store/UsageStore.h"
#include "store/UsageSummary.h"
#include "text/InterfaceText.h"
#include "text/StoreError.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvane {

// A log to read in this pass, with the cursor it goes on from.
struct CodexJob
{
    std::filesystem::path file;
    std::optional<FileCursor> stored;
};

// What reading one log gave: the rows and cursor, or the failure and the cursor to keep.
struct CodexOutcome
{
    CodexLogReader::Result result;
    std::exception_ptr failure;
    std::optional<FileCursor> failedFrom;
};

namespace {

constexpr const char* usageInsertSql = "INSERT OR IGNORE INTO usage VALUES ";
constexpr const char* usageRow = "(?,?,?,?,?,?,?,?,?,?,?)";
constexpr std::size_t usageColumns = 11;
constexpr const char* threadInsertSql = "INSERT OR IGNORE INTO thread_usage VALUES ";
constexpr const char* fileUpsertSql = "INSERT OR REPLACE INTO files VALUES (?,?)";
constexpr const char* sessionUpsertSql
    = "INSERT INTO sessions VALUES (?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET project=excluded.project,"
      "model=excluded.model,running=excluded.running,updated=excluded.updated,turn_start=excluded.turn_start,"
      "last_speed=excluded.last_speed,last_speed_at=excluded.last_speed_at,history_speed=excluded.history_speed,"
      "history_speed_at=excluded.history_speed_at WHERE excluded.updated>=sessions.updated";

// A log the walk found, with where its end stood when it was looked at; none for one that could not
// be looked at or is no regular file (a link to nowhere, a pipe), which reading it then tells.
struct CodexLog
{
    std::string path;
    std::optional<FileTail::Mark> end;
};

// What cannot be read, a log or a folder of them, and why: the logs may well be there.
std::string unreadable(const std::string& what, const std::error_code& error)
{
    return what + "：" + error.message();
}

// A missing folder holds no logs. One that is there but cannot be listed, or cannot be told to be
// there (a Codex home that cannot be searched), is said so, as is every folder below it that the
// walk cannot list.
void collectLogs(const std::filesystem::path& folder, std::vector<CodexLog>& logs, std::vector<std::string>& warnings)
{
    std::vector<DirectoryWalk::Found> found;
    std::vector<DirectoryWalk::Unlisted> unlisted;
    const auto error = DirectoryWalk::find(
        folder, [](std::string_view name) { return name.ends_with(".jsonl"); }, found, &unlisted);
    if (error) {
        if (error != std::errc::no_such_file_or_directory) {
            warnings.push_back(unreadable(folder.string(), error));
        }
        return;
    }
    for (const auto& inner : unlisted) {
        warnings.push_back(unreadable(inner.path, inner.error));
    }
    for (auto& entry : found) {
        // A folder of that name is gone into, not read.
        if (entry.status && S_ISDIR(entry.status->st_mode)) {
            continue;
        }
        const bool regular = entry.status && S_ISREG(entry.status->st_mode);
        logs.push_back({std::move(entry.path), regular ? std::optional(FileTail::endOf(*entry.status)) : std::nullopt});
    }
}

CodexOutcome readLog(CodexLogReader& reader, const CodexJob& job)
{
    CodexOutcome outcome;
    try {
        outcome.result = reader.read(job.file, job.stored ? &*job.stored : nullptr, &outcome.failedFrom);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// Reads the logs on worker threads, handing the outcomes to the caller's thread in the pass's
// order. Workers run at most `window` logs ahead of what the caller has taken, so memory holds a
// few logs' rows, never a whole home's.
class ParallelReading
{
public:
    ParallelReading(const std::vector<CodexJob>& jobs, std::size_t workers)
        : jobs(jobs)
        , outcomes(jobs.size())
        , window(2 * workers)
    {
        for (std::size_t index = 0; index < workers; ++index) {
            threads.emplace_back([this] { work(); });
        }
    }

    ~ParallelReading()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        room.notify_all();
    }

    ParallelReading(const ParallelReading&) = delete;
    ParallelReading& operator=(const ParallelReading&) = delete;

    CodexOutcome take(std::size_t index)
    {
        std::unique_lock lock(mutex);
        wanted = index;
        ready.wait(lock, [&] { return outcomes[index].has_value(); });
        CodexOutcome outcome = std::move(*outcomes[index]);
        outcomes[index].reset();
        taken = index + 1;
        const bool wake = waiting > 0;
        lock.unlock();
        // One log taken opens room for one more. The caller is the single writer and the slowest
        // part of a cold pass: it wakes no thread that has nothing to do.
        if (wake) {
            room.notify_one();
        }
        return outcome;
    }

private:
    static constexpr std::size_t nothingWanted = static_cast<std::size_t>(-1);

    const std::vector<CodexJob>& jobs;
    std::vector<std::optional<CodexOutcome>> outcomes;
    const std::size_t window;
    std::size_t next = 0;
    std::size_t taken = 0;
    // The log the caller waits for, and how many workers wait for room.
    std::size_t wanted = nothingWanted;
    std::size_t waiting = 0;
    bool stopping = false;
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable room;
    // Last, so the threads are joined before the state they use goes.
    std::vector<std::jthread> threads;

    void work()
    {
        CodexLogReader reader(UsageStore::codexLineLimit);
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                ++waiting;
                room.wait(lock, [&] { return stopping || next >= jobs.size() || next < taken + window; });
                --waiting;
                if (stopping || next >= jobs.size()) {
                    return;
                }
                index = next++;
            }
            CodexOutcome outcome = readLog(reader, jobs[index]);
            bool wake = false;
            {
                const std::lock_guard lock(mutex);
                outcomes[index] = std::move(outcome);
                wake = wanted == index;
            }
            if (wake) {
                ready.notify_one();
            }
        }
    }
};

std::size_t workerCount(std::size_t jobs)
{
    constexpr std::size_t most = 8;
    const std::size_t cores = std::max<unsigned>(std::thread::hardware_concurrency(), 1);
    return std::min({cores, most, jobs});
}

} // namespace

void UsageStore::synchronize()
{
    warnings.clear();
    std::vector<CodexLog> logs;
    for (const char* folder : {"sessions", "archived_sessions"}) {
        collectLogs(root / folder, logs, warnings);
    }
    fileCount = logs.size();

    std::vector<CodexJob> jobs;
    for (auto& log : logs) {
        // A cursor from before thread links existed reads the file once more so the links get written.
        const auto found = cursors.find(log.path);
        const FileCursor* stored
            = found != cursors.end() && found->second.threadUsageIndexed == true ? &found->second : nullptr;
        // Nothing appended: the common case on every refresh, decided from the walk's look at the
        // file, without opening it or copying the cursor.
        if (stored != nullptr && !stored->identity.empty()
            && log.end == FileTail::Mark {FileTail::Identity::parse(stored->identity), stored->offset}) {
            continue;
        }
        jobs.push_back({std::move(log.path), stored != nullptr ? std::optional<FileCursor>(*stored) : std::nullopt});
    }
    // In path order; only the logs that grew are sorted, so an unchanged pass sorts nothing.
    std::sort(jobs.begin(), jobs.end(),
              [](const auto& left, const auto& right) { return left.file.native() < right.file.native(); });

    // One grown log, the usual refresh, is read here; a first pass over many logs on workers.
    const std::size_t workers = workerCount(jobs.size());
    std::optional<ParallelReading> parallel;
    std::optional<CodexLogReader> reader;
    if (workers > 1) {
        parallel.emplace(jobs, workers);
    } else {
        reader.emplace(codexLineLimit);
    }
    for (std::size_t index = 0; index < jobs.size(); ++index) {
        CodexOutcome outcome = parallel ? parallel->take(index) : readLog(*reader, jobs[index]);
        try {
            store(jobs[index].file, outcome);
        } catch (const std::exception& error) {
            warnings.push_back(jobs[index].file.filename().string() + "：" + error.what());
        }
    }
    if (logs.empty() && warnings.empty()) {
        warnings.emplace_back(InterfaceTexts::chinese(InterfaceText::noCodexSessions));
    }
}

void UsageStore::store(const std::filesystem::path& file, CodexOutcome& outcome)
{
    const std::string& path = file.native();
    if (outcome.failure) {
        if (outcome.failedFrom) {
            cursors[path] = *outcome.failedFrom;
        }
        std::rethrow_exception(outcome.failure);
    }
    CodexLogReader::Result& result = outcome.result;
    if (!result.changed) {
        return;
    }
    const FileCursor& cursor = result.cursor;
    if (!codexStatements) {
        codexStatements = std::make_unique<CodexStatements>();
        codexStatements->fileUpsert = prepare(fileUpsertSql);
        codexStatements->sessionUpsert = prepare(sessionUpsertSql);
    }
    auto transaction = begin(SqliteTransaction::Mode::immediate);
    try {
        const std::int64_t mark = UsageSummary::defer(*this);
        insertRows(result.rows);
        UsageSummary::countDeferred(*this, mark);
        stepPrepared(codexStatements->fileUpsert, {path, cursor.encoded()});
        if (!cursor.session.empty() && cursor.updatedAt) {
            // The WHERE of the upsert keeps an older log of the same session from overwriting a newer row.
            stepPrepared(codexStatements->sessionUpsert,
                         {cursor.session, cursor.project, cursor.model, std::int64_t {cursor.running == true ? 1 : 0},
                          cursor.updatedAt, cursor.turnStartedAt, cursor.lastSpeed, cursor.lastSpeedAt,
                          cursor.historySpeed, cursor.historySpeedAt});
        }
        commit(transaction);
        // Only after the commit, so a failed file is read again from where it stood.
        cursors[path] = cursor;
    } catch (...) {
        // Nothing of the file is kept: the transaction is rolled back as the failure leaves.
        cursors[path] = result.starting;
        throw;
    }
}

// Texts are bound without a copy: each batch binds all its parameters again before it is
// stepped, so a statement never reads the texts of an earlier log.
void UsageStore::insertRows(const std::vector<CodexUsageRow>& rows)
{
    for (std::size_t first = 0; first < rows.size();) {
        const std::size_t slot = RowBatches::slotFor(rows.size() - first, CodexStatements::batchSizes);
        const std::size_t count = RowBatches::rowsIn(slot);
        SqliteStatement& usageInsert = codexStatements->usageInserts[slot];
        SqliteStatement& threadInsert = codexStatements->threadInserts[slot];
        if (!usageInsert.prepared()) {
            usageInsert = prepare(usageInsertSql + RowBatches::values(usageRow, count));
            threadInsert = prepare(threadInsertSql + RowBatches::values("(?,?)", count));
        }
        for (std::size_t index = 0; index < count; ++index) {
            const CodexUsageRow& row = rows[first + index];
            const int at = static_cast<int>(index * usageColumns);
            usageInsert.bindTextInPlace(at + 1, row.eventKey);
            usageInsert.bindReal(at + 2, row.when);
            usageInsert.bindTextInPlace(at + 3, row.project);
            usageInsert.bindTextInPlace(at + 4, row.model);
            usageInsert.bindInteger(at + 5, row.usage.input);
            usageInsert.bindInteger(at + 6, row.usage.cached);
            usageInsert.bindInteger(at + 7, row.usage.output);
            usageInsert.bindInteger(at + 8, row.usage.reasoning);
            if (row.speed) {
                usageInsert.bindReal(at + 9, *row.speed);
            } else {
                usageInsert.bindNull(at + 9);
            }
            usageInsert.bindInteger(at + 10, row.reset ? 1 : 0);
            usageInsert.bindTextInPlace(at + 11, row.session);
            // Linked even when the row already existed under another session (a forked or resumed
            // log repeats its parent's lines), so the row counts for this thread too.
            threadInsert.bindTextInPlace(static_cast<int>(2 * index + 1), row.session);
            threadInsert.bindTextInPlace(static_cast<int>(2 * index + 2), row.eventKey);
        }
        stepBound(usageInsert);
        stepBound(threadInsert);
        first += count;
    }
}

} // namespace orvane
