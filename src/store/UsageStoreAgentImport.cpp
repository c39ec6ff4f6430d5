#include "base/Sha256.h"
#include "store/RowBatches.h"
#include "store/UsageStore.h"
#include "store/UsageSummary.h"
#include "text/Placeholders.h"
#include "text/StoreError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <thread>
#include <unordered_map>

namespace orvane {
namespace {

const char* const upsertProject = "INSERT INTO agent_projects (id,name) VALUES (?,?) ON CONFLICT(id) DO UPDATE SET "
                                  "name=excluded.name\n"
                                  "WHERE agent_projects.name!=excluded.name";

// A stale copy of a session (older, same title, same runtime knowledge) leaves the row alone.
const char* const upsertAgentSession
    = "INSERT INTO agent_sessions VALUES (?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET\n"
      "title=excluded.title,project=excluded.project,updated=excluded.updated,runtime_known=excluded.runtime_known\n"
      "WHERE excluded.updated>agent_sessions.updated OR excluded.title!=agent_sessions.title OR "
      "excluded.runtime_known!=agent_sessions.runtime_known\n"
      "   OR (excluded.source='antigravity' AND excluded.project!=agent_sessions.project)";

// A new row starts without speeds and with the placeholder model; an existing one keeps both.
const char* const upsertSession
    = "INSERT INTO sessions VALUES (?,?,?, ?,?,?, NULL,NULL,NULL,NULL) ON CONFLICT(id) DO UPDATE SET\n"
      "project=excluded.project,running=excluded.running,updated=excluded.updated,turn_start=excluded.turn_start\n"
      "WHERE excluded.updated>sessions.updated OR excluded.running!=sessions.running\n"
      "   OR (excluded.id LIKE 'external/antigravity/%' AND excluded.project!=sessions.project)";

const char* const moveUsageProject = "UPDATE usage SET project=? WHERE session=? AND project!=?";

// The values of one usage row in the upsert.
constexpr std::size_t usageParameters = 10;
// Up to 64 events a statement.
constexpr std::size_t usageBatchSlots = 7;

// Every pass re-reads whole files, so the same event comes again and again: counts only grow, a
// known speed is never lost, and only Antigravity rows learn their model later. With its counts
// unchanged, a lower speed is the same response timed over a longer span (Claude Code writes one
// message as several records with its final counts, the last spanning the whole generation), so it
// replaces the stored one. An OpenCode row is dated by its message's completion once that is known,
// which is never before its creation: its time only moves on. The rows of one statement are taken
// in turn, each against what the ones before it left. The parameter after the rows' ten each is
// the placeholder model, bound from the text table so that it cannot drift from what is stored.
std::string upsertUsageRows(std::size_t rows)
{
    const std::string placeholder = "?" + std::to_string(usageParameters * rows + 1);
    return "INSERT INTO usage VALUES " + RowBatches::values("(?,?,?,?,?,?,?,?,?,0,?)", rows)
        + " ON CONFLICT(event_key) DO UPDATE SET\n"
          "ts=CASE WHEN excluded.session LIKE 'external/opencode/%' THEN MAX(usage.ts,excluded.ts) ELSE usage.ts "
          "END,\n"
          "input=MAX(usage.input,excluded.input),cached=MAX(usage.cached,excluded.cached),\n"
          "output=MAX(usage.output,excluded.output),reasoning=MAX(usage.reasoning,excluded.reasoning),\n"
          "speed=COALESCE(excluded.speed,usage.speed),\n"
          "model=CASE WHEN excluded.session LIKE 'external/antigravity/%' AND excluded.model!="
        + placeholder
        + "\n"
          "           THEN excluded.model ELSE usage.model END\n"
          "WHERE excluded.input>usage.input OR excluded.output>usage.output OR (usage.speed IS NULL AND "
          "excluded.speed IS NOT NULL)\n"
          "   OR (excluded.speed<usage.speed AND excluded.input=usage.input AND excluded.output=usage.output)\n"
          "   OR (excluded.ts>usage.ts AND excluded.session LIKE 'external/opencode/%')\n"
          "   OR (excluded.session LIKE 'external/antigravity/%' AND excluded.model!="
        + placeholder + " AND excluded.model!=usage.model)";
}

// The session's model and speeds follow the newest event that had a speed, whatever the batch order.
// Parameter 11 is the placeholder model, as above.
const char* const updateSessionSpeed
    = "UPDATE sessions SET model=?,last_speed=?,last_speed_at=?,history_speed=?,history_speed_at=?\n"
      "WHERE id=? AND (last_speed_at IS NULL OR last_speed_at<? OR\n"
      "    (last_speed_at=? AND (last_speed!=? OR (id LIKE 'external/antigravity/%' AND model=?11 AND "
      "?10!=?11))))";

const char* const listCodexSessions
    = "SELECT id,project,updated FROM sessions WHERE id NOT LIKE 'external/%' ORDER BY updated DESC";

const char* const listAgentSessions = "SELECT a.id,a.title,a.project,a.updated,p.name FROM agent_sessions a\n"
                                      "LEFT JOIN agent_projects p ON a.source='antigravity' AND a.project=p.id\n"
                                      "WHERE a.source=? ORDER BY a.updated DESC";

std::int64_t flag(bool value)
{
    return value ? 1 : 0;
}

// "external/" for every source, Codex included, so an agent event never meets a Codex log key.
std::string agentEventKey(const AgentEvent& event)
{
    return "external/" + std::string(AgentSources::rawValue(event.session.source)) + "/" + Sha256::hex(event.id);
}

// The keys of a batch's events, hashed on up to eight threads before the write lock is taken: a
// first pass over a large home delivers tens of thousands of events.
std::vector<std::string> agentEventKeys(const std::vector<AgentEvent>& events)
{
    constexpr std::size_t smallestShare = 2048;
    const std::size_t workers = std::clamp<std::size_t>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), events.size() / smallestShare), 1, 8);
    std::vector<std::string> keys(events.size());
    const auto hash = [&](std::size_t worker) {
        for (std::size_t index = worker; index < events.size(); index += workers) {
            keys[index] = agentEventKey(events[index]);
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t worker = 1; worker < workers; ++worker) {
        helpers.emplace_back(hash, worker);
    }
    hash(0);
    return keys;
}

// Whether storing `later` right after `earlier`, a copy of the same session, leaves what storing
// `later` alone would leave: it differs at most by a time no earlier, so whichever of the two the
// upserts take, the stored row ends as `later` or untouched, as with `later` alone.
bool supersedes(const AgentSession& later, const AgentSession& earlier)
{
    return later.updated >= earlier.updated && later.title == earlier.title && later.project == earlier.project
        && later.running == earlier.running && later.started == earlier.started;
}

// A reading pass gives a copy of its session with every event; most copies only move the time on.
// Each run of such copies is stored as its last, where the run began; the copies of one session
// keep their order, and copies of different sessions never touch the same rows.
std::vector<const AgentSession*> distinctSessions(const std::vector<AgentSession>& sessions)
{
    std::vector<const AgentSession*> kept;
    std::unordered_map<std::string, std::size_t> lastOfKey;
    for (const auto& session : sessions) {
        const auto [found, fresh] = lastOfKey.try_emplace(session.key(), kept.size());
        if (!fresh && supersedes(session, *kept[found->second])) {
            kept[found->second] = &session;
            continue;
        }
        found->second = kept.size();
        kept.push_back(&session);
    }
    return kept;
}

// Per session, the newest time of an event with a speed. The speed update of an event older than
// that cannot change what the session ends with: the first of the newest events writes every
// field the update writes, over any older time the update could have left.
std::unordered_map<std::string, double> newestSpeedTimes(const std::vector<AgentEvent>& events,
                                                         const std::vector<std::string>& sessionKeys)
{
    std::unordered_map<std::string, double> newest;
    for (std::size_t index = 0; index < events.size(); ++index) {
        const AgentEvent& event = events[index];
        if (event.speed() && std::isfinite(event.timestamp)) {
            double& time = newest.try_emplace(sessionKeys[index], event.timestamp).first->second;
            time = std::max(time, event.timestamp);
        }
    }
    return newest;
}

bool olderThanNewestSpeed(const AgentEvent& event, const std::string& sessionKey,
                          const std::unordered_map<std::string, double>& newest)
{
    const auto found = newest.find(sessionKey);
    return found != newest.end() && std::isfinite(event.timestamp) && event.timestamp < found->second;
}

} // namespace

// Prepared once per import: a pass delivers most of its events again, so each statement runs
// thousands of times.
struct UsageStore::AgentImportStatements
{
    explicit AgentImportStatements(UsageStore& store)
        : project(store.prepare(upsertProject))
        , agentSession(store.prepare(upsertAgentSession))
        , session(store.prepare(upsertSession))
        , moveUsage(store.prepare(moveUsageProject))
        , speed(store.prepare(updateSessionSpeed))
    {
    }

    SqliteStatement project;
    SqliteStatement agentSession;
    SqliteStatement session;
    SqliteStatement moveUsage;
    // By slot (RowBatches), each prepared at its first use.
    std::array<SqliteStatement, usageBatchSlots> usage;
    SqliteStatement speed;
};

void UsageStore::importAgents(const AgentBatch& batch)
{
    // A pass that found nothing opens no write transaction: a still home costs the disk nothing.
    if (batch.sessions.empty() && batch.events.empty() && batch.antigravityProjects.empty()) {
        return;
    }
    const std::vector<std::string> eventKeys = agentEventKeys(batch.events);
    std::vector<std::string> sessionKeys;
    sessionKeys.reserve(batch.events.size());
    for (const auto& event : batch.events) {
        sessionKeys.push_back(event.session.key());
    }
    const std::int64_t before = db.totalChanges();
    auto transaction = begin(SqliteTransaction::Mode::immediate);
    const std::int64_t mark = UsageSummary::defer(*this);
    const std::int64_t deferred = db.totalChanges();
    {
        AgentImportStatements statements(*this);
        for (const auto& [key, name] : batch.antigravityProjects) {
            stepPrepared(statements.project, {key, name});
        }
        for (const AgentSession* session : distinctSessions(batch.sessions)) {
            importAgentSession(statements, *session);
        }
        const auto newest = newestSpeedTimes(batch.events, sessionKeys);
        for (std::size_t first = 0; first < batch.events.size();) {
            const std::size_t count
                = RowBatches::rowsIn(RowBatches::slotFor(batch.events.size() - first, usageBatchSlots));
            importUsage(statements, batch.events, eventKeys, sessionKeys, first, count);
            for (std::size_t index = first; index < first + count; ++index) {
                if (!olderThanNewestSpeed(batch.events[index], sessionKeys[index], newest)) {
                    recordSpeed(statements, batch.events[index], sessionKeys[index]);
                }
            }
            first += count;
        }
    }
    // Most passes bring only what is stored already. Taking the deferral back then leaves the
    // cache untouched: a commit would write its page to the log and flush it, every 2 s.
    if (db.totalChanges() == deferred) {
        if (!transaction.rollback()) {
            fail();
        }
        takenBack += db.totalChanges() - before;
        return;
    }
    UsageSummary::countDeferred(*this, mark);
    commit(transaction);
}

void UsageStore::importAgentSession(AgentImportStatements& statements, const AgentSession& session)
{
    const std::string key = session.key();
    stepPrepared(statements.agentSession,
                 {key, AgentSources::rawValue(session.source), session.title, session.project, session.updated,
                  flag(session.running.has_value())});
    stepPrepared(statements.session,
                 {key, session.project, unrecordedModel, flag(session.running.value_or(false)), session.updated,
                  session.started});
    if (session.source == AgentSource::antigravity) {
        // Usage already stored moves with the session to its current project.
        stepPrepared(statements.moveUsage, {session.project, key, session.project});
    }
}

// The usage rows of `count` events from `first`, a power of two, in one statement. Texts are bound
// in place: each event would otherwise copy its key, project, model and session twice.
void UsageStore::importUsage(AgentImportStatements& statements, const std::vector<AgentEvent>& events,
                             const std::vector<std::string>& eventKeys, const std::vector<std::string>& sessionKeys,
                             std::size_t first, std::size_t count)
{
    SqliteStatement& upsert = statements.usage[RowBatches::slotFor(count, usageBatchSlots)];
    if (!upsert.prepared()) {
        upsert = prepare(upsertUsageRows(count));
    }
    for (std::size_t row = 0; row < count; ++row) {
        const AgentEvent& event = events[first + row];
        const TokenUsage& usage = event.usage;
        const int at = static_cast<int>(row * usageParameters);
        upsert.bindTextInPlace(at + 1, eventKeys[first + row]);
        upsert.bindReal(at + 2, event.timestamp);
        upsert.bindTextInPlace(at + 3, event.session.project);
        upsert.bindTextInPlace(at + 4, event.model);
        upsert.bindInteger(at + 5, usage.input);
        upsert.bindInteger(at + 6, usage.cached);
        upsert.bindInteger(at + 7, usage.output);
        upsert.bindInteger(at + 8, usage.reasoning);
        if (const auto speed = event.speed()) {
            upsert.bindReal(at + 9, *speed);
        } else {
            upsert.bindNull(at + 9);
        }
        upsert.bindTextInPlace(at + 10, sessionKeys[first + row]);
    }
    upsert.bindTextInPlace(static_cast<int>(count * usageParameters + 1), unrecordedModel);
    stepBound(upsert);
}

void UsageStore::recordSpeed(AgentImportStatements& statements, const AgentEvent& event, const std::string& sessionKey)
{
    const std::optional<double> speed = event.speed();
    if (!speed) {
        return;
    }
    SqliteStatement& record = statements.speed;
    record.bindTextInPlace(1, event.model);
    record.bindReal(2, *speed);
    record.bindReal(3, event.timestamp);
    record.bindReal(4, *speed);
    record.bindReal(5, event.timestamp);
    record.bindTextInPlace(6, sessionKey);
    record.bindReal(7, event.timestamp);
    record.bindReal(8, event.timestamp);
    record.bindReal(9, *speed);
    record.bindTextInPlace(10, event.model);
    record.bindTextInPlace(11, unrecordedModel);
    stepBound(record);
}

void UsageStore::stepPrepared(SqliteStatement& statement, const std::vector<SqlValue>& parameters)
{
    statement.clearBindings();
    bind(parameters, statement);
    stepBound(statement);
}

// Reset after every step, failed or not, so that a statement kept for the next row holds no lock
// and none of the texts bound in place.
void UsageStore::stepBound(SqliteStatement& statement)
{
    if (statement.step() == SqliteStatement::Step::failed) {
        noteFailure(db.errorCode());
        const StoreError error(statement.errorMessage());
        statement.reset();
        throw error;
    }
    statement.reset();
}

std::vector<AgentSession> UsageStore::agentSessions(AgentSource source)
{
    std::vector<AgentSession> sessions;
    if (source == AgentSource::codex) {
        rows(listCodexSessions, {}, [&](const SqliteStatement& statement) {
            AgentSession session;
            session.source = source;
            session.id = statement.text(0);
            session.title = session.id;
            session.project = statement.text(1);
            session.updated = statement.real(2);
            sessions.push_back(std::move(session));
        });
        return sessions;
    }
    const std::string raw(AgentSources::rawValue(source));
    const std::size_t prefix = std::string("external/").size() + raw.size() + 1;
    rows(listAgentSessions, {raw}, [&](const SqliteStatement& statement) {
        AgentSession session;
        session.source = source;
        const std::string key = statement.text(0);
        session.id = key.size() > prefix ? key.substr(prefix) : std::string();
        session.title = statement.text(1);
        session.project = statement.text(2);
        session.updated = statement.real(3);
        if (!statement.isNull(4)) {
            session.projectLabel = statement.text(4);
        }
        sessions.push_back(std::move(session));
    });
    return sessions;
}

std::map<std::string, std::string> UsageStore::antigravityProjectLabels()
{
    std::map<std::string, std::string> labels;
    rows("SELECT id,name FROM agent_projects", {},
         [&](const SqliteStatement& statement) { labels[statement.text(0)] = statement.text(1); });
    return labels;
}

} // namespace orvane
