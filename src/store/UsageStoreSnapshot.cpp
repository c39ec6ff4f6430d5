#include "base/WallClock.h"
#include "store/UsageStore.h"
#include "store/UsageSummary.h"

#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

// The sources are told apart by the session key alone: Codex keys never start with "external/",
// every other source's keys start with "external/<raw value>/". The pattern is always bound last.
struct SourceFilter
{
    std::string onUsage;
    std::string onSessions;
    std::string pattern;
};

SourceFilter sourceFilter(AgentSource source)
{
    if (source == AgentSource::codex) {
        return {"session NOT LIKE ?", "id NOT LIKE ?", "external/%"};
    }
    return {"session LIKE ?", "id LIKE ?", "external/" + std::string(AgentSources::rawValue(source)) + "/%"};
}

std::optional<double> optionalReal(const SqliteStatement& statement, int column)
{
    if (statement.isNull(column)) {
        return std::nullopt;
    }
    return statement.real(column);
}

std::string placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += index == 0 ? "?" : ",?";
    }
    return text;
}

// The latest session of the thread or project; columns read as numbers are 0 when NULL.
struct SessionRow
{
    std::string model;
    double updated = 0;
    bool running = false;
    double turnStart = 0;
    std::optional<double> lastSpeed;
    double lastSpeedAt = 0;
    std::optional<double> historySpeed;
    double historySpeedAt = 0;
};

void applySessionRow(const SessionRow& row, const std::optional<ViewedContext>& viewed, UsageSnapshot& snapshot)
{
    snapshot.latestModel = row.model;
    snapshot.latestTime = row.updated;

    // A turn that began before the host process was launched cannot still be running in it.
    const double launchedAt = viewed ? viewed->processLaunchedAt.value_or(0) : 0;
    const bool cachedRunning = row.running && row.turnStart >= launchedAt;
    const std::optional<double> hostStartedAt = viewed ? viewed->runningStartedAt : std::nullopt;
    if (hostStartedAt && row.turnStart - *hostStartedAt >= 1) {
        // The cache has seen a turn that began after the one the host reports.
        snapshot.isRunning = cachedRunning;
    } else if (viewed && viewed->running) {
        snapshot.isRunning = *viewed->running;
    } else {
        snapshot.isRunning = cachedRunning;
    }

    // A speed measured before the running turn began is never shown as live.
    const double liveSince = std::max(row.turnStart, hostStartedAt.value_or(0));
    if (snapshot.isRunning && row.lastSpeedAt >= liveSince && row.lastSpeed) {
        snapshot.speed = row.lastSpeed;
        snapshot.speedTime = row.lastSpeedAt;
    }

    if (row.historySpeed) {
        snapshot.historySpeed = row.historySpeed;
        snapshot.historySpeedTime = row.historySpeedAt;
    } else if (!snapshot.isRunning && row.lastSpeed) {
        snapshot.historySpeed = row.lastSpeed;
        snapshot.historySpeedTime = row.lastSpeedAt;
    }
}

// The series of queries behind one snapshot, in the order they run.
class SnapshotQueries
{
public:
    SnapshotQueries(UsageStore& store, const std::optional<std::string>& chosenProject,
                    const std::optional<ViewedContext>& viewed, AgentSource source)
        : store(store)
        , summarized(UsageSummary::present(store))
        , chosenProject(chosenProject)
        , viewed(viewed)
        , source(source)
        , filter(sourceFilter(source))
    {
        if (!chosenProject && viewed && viewed->projectThreads) {
            projectThreads = *viewed->projectThreads;
        }
    }

    UsageSnapshot run(double now, const DayCalendar& calendar, std::optional<double> peakDate)
    {
        snapshot.isRunning = viewed && viewed->running == true;
        snapshot.files = store.readOnly ? countFiles() : store.fileCount;
        const double dayStart = calendar.startOfDay(now);
        const double dayEnd = calendar.addingDay(dayStart);
        snapshot.dayStart = dayStart;
        snapshot.runtimeKnown = source == AgentSource::codex;

        loadProjects();
        chooseProjectAndThread();
        loadPeak(calendar.dayInterval(peakDate.value_or(now)));
        loadThreadTokens();
        loadDayTotals(dayStart, dayEnd);
        loadProjectTokens();
        loadModels(dayStart, dayEnd);
        loadRuntimeKnown();
        // An Antigravity window that shows neither a conversation nor a project has nothing to look up.
        if (source != AgentSource::antigravity || !snapshot.threadID.empty() || !snapshot.project.empty()) {
            loadLatestSession();
            loadCounts();
        }
        return snapshot;
    }

private:
    UsageStore& store;
    // Whether the whole-cache figures are kept in the summary tables; a cache that only older builds
    // have written is counted row by row.
    const bool summarized;
    const std::optional<std::string>& chosenProject;
    const std::optional<ViewedContext>& viewed;
    const AgentSource source;
    const SourceFilter filter;
    // The session keys of the viewed project when the host lists them; they replace the project path.
    std::vector<std::string> projectThreads;
    UsageSnapshot snapshot;

    std::size_t countFiles()
    {
        std::int64_t count = 0;
        store.rows("SELECT COUNT(*) FROM files", {},
                   [&](const SqliteStatement& statement) { count = statement.integer(0); });
        return static_cast<std::size_t>(count);
    }

    void loadProjects()
    {
        if (summarized) {
            snapshot.projects = UsageSummary::projects(store, source);
        } else {
            store.rows("SELECT project, MAX(ts) AS latest FROM usage WHERE " + filter.onUsage
                           + " GROUP BY project ORDER BY latest DESC",
                       {filter.pattern},
                       [&](const SqliteStatement& statement) { snapshot.projects.push_back(statement.text(0)); });
        }
        if (source == AgentSource::antigravity) {
            std::erase(snapshot.projects, std::string());
            snapshot.projectLabels = store.antigravityProjectLabels();
        }
    }

    void chooseProjectAndThread()
    {
        if (chosenProject) {
            snapshot.project = *chosenProject;
        } else if (viewed) {
            snapshot.project = viewed->cwd;
            snapshot.threadID = viewed->threadID;
            snapshot.threadTitle = viewed->title;
            snapshot.projectName = viewed->projectName;
        } else if (!snapshot.projects.empty()) {
            snapshot.project = snapshot.projects.front();
        }
        if (source == AgentSource::antigravity) {
            if (const auto label = snapshot.projectLabels.find(snapshot.project);
                label != snapshot.projectLabels.end()) {
                snapshot.projectName = label->second;
            }
        }
    }

    std::vector<SqlValue> threadSessions() const
    {
        // Parentheses: braces would turn the two iterators into two NULL parameters.
        return std::vector<SqlValue>(projectThreads.begin(), projectThreads.end());
    }

    void loadPeak(const DayInterval& day)
    {
        std::string scope;
        std::vector<SqlValue> parameters {day.start, day.end};
        if (!snapshot.threadID.empty()) {
            scope = "(session=? OR event_key IN (SELECT event_key FROM thread_usage WHERE session=?))";
            parameters.insert(parameters.end(), {snapshot.threadID, snapshot.threadID});
        } else if (!snapshot.project.empty() && !projectThreads.empty()) {
            // The unary plus keeps SQLite from walking every row of those threads' whole history
            // through usage_session: the day's rows in usage_day are far fewer.
            scope = "+session IN (" + placeholders(projectThreads.size()) + ")";
            const auto sessions = threadSessions();
            parameters.insert(parameters.end(), sessions.begin(), sessions.end());
        } else if (!snapshot.project.empty()) {
            scope = "project=?";
            parameters.emplace_back(snapshot.project);
        } else {
            return;
        }
        parameters.emplace_back(filter.pattern);
        store.rows("SELECT MAX(speed) FROM usage WHERE ts>=? AND ts<? AND speed>0 AND " + scope + " AND "
                       + filter.onUsage,
                   parameters, [&](const SqliteStatement& statement) {
                       const auto peak = optionalReal(statement, 0);
                       if (peak && std::isfinite(*peak)) {
                           snapshot.todayPeak = peak;
                       }
                   });
    }

    // The viewed thread's own rows and the rows linked to it, whatever their source prefix.
    void loadThreadTokens()
    {
        if (!viewed || viewed->threadID.empty()) {
            return;
        }
        store.rows("SELECT SUM(input+output) FROM usage WHERE session=? OR event_key IN (SELECT event_key FROM "
                   "thread_usage WHERE session=?)",
                   {viewed->threadID, viewed->threadID}, [&](const SqliteStatement& statement) {
                       if (!statement.isNull(0)) {
                           snapshot.threadTokens = statement.integer(0);
                       } else if (source != AgentSource::antigravity) {
                           snapshot.threadTokens = 0;
                       }
                   });
    }

    void loadDayTotals(double dayStart, double dayEnd)
    {
        store.rows("SELECT COALESCE(SUM(input+output),0),COALESCE(SUM(input),0),COALESCE(SUM(output),0),"
                   "COALESCE(SUM(cached),0) FROM usage WHERE ts>=? AND ts<? AND "
                       + filter.onUsage,
                   {dayStart, dayEnd, filter.pattern}, [&](const SqliteStatement& statement) {
                       snapshot.todayTokens = statement.integer(0);
                       snapshot.todayInput = statement.integer(1);
                       snapshot.todayOutput = statement.integer(2);
                       snapshot.todayCached = statement.integer(3);
                   });
    }

    void loadProjectTokens()
    {
        const auto read = [&](const SqliteStatement& statement) { snapshot.projectTokens = statement.integer(0); };
        if (!projectThreads.empty()) {
            store.rows("SELECT COALESCE(SUM(input+output),0) FROM usage WHERE session IN ("
                           + placeholders(projectThreads.size()) + ")",
                       threadSessions(), read);
        } else if (summarized) {
            snapshot.projectTokens = UsageSummary::projectTokens(store, source, snapshot.project);
        } else {
            store.rows("SELECT COALESCE(SUM(input+output),0) FROM usage WHERE project=? AND " + filter.onUsage,
                       {snapshot.project, filter.pattern}, read);
        }
    }

    void loadModels(double dayStart, double dayEnd)
    {
        store.rows("SELECT model,SUM(input+output) AS n FROM usage WHERE ts>=? AND ts<? AND " + filter.onUsage
                       + " GROUP BY model ORDER BY n DESC",
                   {dayStart, dayEnd, filter.pattern}, [&](const SqliteStatement& statement) {
                       snapshot.models.push_back({statement.text(0), statement.integer(1)});
                   });
    }

    void loadRuntimeKnown()
    {
        if (source == AgentSource::codex) {
            return;
        }
        store.rows("SELECT runtime_known FROM agent_sessions WHERE id=?", {snapshot.threadID},
                   [&](const SqliteStatement& statement) { snapshot.runtimeKnown = statement.integer(0) != 0; });
    }

    void loadLatestSession()
    {
        std::string condition = "id=?";
        std::vector<SqlValue> parameters {snapshot.threadID};
        if (snapshot.threadID.empty()) {
            condition = "project=? AND " + filter.onSessions;
            parameters = {snapshot.project, filter.pattern};
        }
        std::optional<SessionRow> found;
        // Of sessions updated at the same time (a fork that ends at its parent's last line) the one
        // stored first is the latest: said here, so that no index the query walks can change it.
        store.rows("SELECT model,updated,running,turn_start,last_speed,last_speed_at,history_speed,history_speed_at "
                   "FROM sessions WHERE "
                       + condition + " ORDER BY updated DESC,rowid LIMIT 1",
                   parameters, [&](const SqliteStatement& statement) {
                       found = SessionRow {statement.text(0),          statement.real(1),
                                           statement.integer(2) != 0,  statement.real(3),
                                           optionalReal(statement, 4), statement.real(5),
                                           optionalReal(statement, 6), statement.real(7)};
                   });
        if (found) {
            applySessionRow(*found, viewed, snapshot);
        }
    }

    void loadCounts()
    {
        if (summarized) {
            const auto totals = UsageSummary::totals(store);
            snapshot.events = totals.events;
            snapshot.resets = totals.resets;
            return;
        }
        store.rows("SELECT COUNT(*),COALESCE(SUM(reset),0) FROM usage", {}, [&](const SqliteStatement& statement) {
            snapshot.events = statement.integer(0);
            snapshot.resets = statement.integer(1);
        });
    }
};

} // namespace

UsageSnapshot UsageStore::snapshot(const std::optional<std::string>& project,
                                   const std::optional<ViewedContext>& viewed, AgentSource source,
                                   std::optional<double> now, const DayCalendar& calendar,
                                   std::optional<double> peakDate)
{
    // A read-only store reads in one transaction, so that the figures agree while the writable store
    // commits elsewhere; it writes nothing, so the transaction is rolled back as it goes.
    std::optional<SqliteTransaction> read;
    if (readOnly) {
        read.emplace(begin(SqliteTransaction::Mode::deferred));
    }
    SnapshotQueries queries(*this, project, viewed, source);
    return queries.run(now.value_or(currentTime()), calendar, peakDate);
}

} // namespace orvane
