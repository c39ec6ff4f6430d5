/*
 * Finds which agent thread the host application is showing and fetches its usage snapshot on a
 * background queue. A caller asks admit, then start; start queues followContext, whose result
 * returns on the main queue, ends the run and goes to the followed event, after which takeRerun
 * tells whether another run is due. followContext opens the reader when there is none, lists the
 * sessions, resolves the viewed context and asks for a snapshot only when the one named in the
 * request no longer fits.
 */
#include "model/ViewedThreadFollow.h"

#include "host/AntigravityWindowContext.h"
#include "host/ClaudeDesktopTracker.h"
#include "host/ViewedThreadTracker.h"
#include "store/UsageStore.h"

#include <exception>

namespace orvane {
namespace {

// No id and an id that is not in the list both give no context, so a chosen session that has left
// the list reads as nothing viewed.
std::optional<ViewedContext> listedContext(const std::vector<AgentSession>& sessions,
                                           const std::optional<std::string>& id)
{
    if (!id) {
        return std::nullopt;
    }
    for (const AgentSession& session : sessions) {
        if (session.id == *id) {
            return session.context();
        }
    }
    return std::nullopt;
}

} // namespace

// The trackers are built from the members, as the parameters of the same names have been moved
// from by then. Members initialise in declaration order, so queue, root and desktop must stay
// declared above the trackers.
ViewedThreadFollow::ViewedThreadFollow(WorkerQueue queue, std::filesystem::path root, std::filesystem::path database,
                                       const std::filesystem::path& codexLogs, DayCalendar calendar, Desktop desktop,
                                       Events events)
    : queue(std::move(queue))
    , root(std::move(root))
    , database(std::move(database))
    , calendar(std::move(calendar))
    , desktop(std::move(desktop))
    , events(std::move(events))
    , tracker(
          std::make_unique<ViewedThreadTracker>(this->root, codexLogs, this->queue.serial(), this->desktop.fileWatch))
    , claudeTracker(std::make_unique<ClaudeDesktopTracker>(this->desktop.paths))
{
}

// Defined here because the header only forward-declares the store and the trackers, and unique_ptr
// needs complete types to delete them.
ViewedThreadFollow::~ViewedThreadFollow() = default;

void ViewedThreadFollow::onSelectionChange(std::function<void()> changed)
{
    tracker->onSelectionChange = std::move(changed);
}

bool ViewedThreadFollow::admit(bool force)
{
    if (running) {
        rerunPending = true;
        forceRerun = forceRerun || force;
        return false;
    }
    running = true;
    return true;
}

void ViewedThreadFollow::start(Request request)
{
    queue.run([this, request] { return followContext(request); },
              [this, request](const Result& result) {
                  // Cleared before the event, so that a handler can admit the next run at once
                  // instead of only marking another re-run.
                  running = false;
                  events.followed(request, result);
              });
}

std::optional<bool> ViewedThreadFollow::takeRerun()
{
    if (!rerunPending) {
        return std::nullopt;
    }
    const bool force = forceRerun;
    rerunPending = false;
    forceRerun = false;
    return force;
}

void ViewedThreadFollow::dropReader()
{
    // Closing takes its turn on the queue, so it cannot pull the reader away from a run in
    // progress.
    queue.run([this] { closeReader(); }, [this] { events.cacheLetGo(); });
}

std::optional<ViewedContext> ViewedThreadFollow::viewedContext(const Request& request,
                                                               const std::vector<AgentSession>& sessions)
{
    if (request.isClaudeDesktop) {
        // The tracker keeps reading the focus lines while a session is chosen by hand, so it is current
        // when the choice is dropped.
        auto focused = claudeTracker->update(request.processID, request.launchedAt, request.singleWindow);
        return request.session ? listedContext(sessions, request.session) : focused;
    }
    if (request.codexOrClaudeDesktop) {
        return tracker->update(request.processID, request.launchedAt, request.force);
    }
    if (request.agent.source == AgentSource::antigravity && !request.session) {
        if (!request.host) {
            return std::nullopt;
        }
        const AntigravityWindowContext::Desktop windows {desktop.accessibility, desktop.workspace, desktop.uptime};
        // The reader is set here, since followContext opens it before asking for the context.
        return AntigravityWindowContext::resolve(*request.host, sessions, reader->antigravityProjectLabels(), windows);
    }
    return listedContext(sessions, request.session);
}

ViewedThreadFollow::Result ViewedThreadFollow::followContext(const Request& request)
{
    Result result;
    std::optional<ViewedContext> context;
    ChangeStamp cache;
    try {
        if (reader && reader->replaced()) {
            closeReader();
        }
        if (!reader) {
            reader = std::make_unique<UsageStore>(root, database, true);
        }
        // Read before the sessions and the snapshot: a commit landing in between leaves them filed
        // under the older stamp, so the next run asks again.
        cache = reader->changeStamp();
        result.sessions = sessionsOf(request.agent.source, cache);
        context = viewedContext(request, *result.sessions);
        result.claudeFound = request.isClaudeDesktop && context.has_value();
    } catch (const std::exception&) {
        // Nothing to publish; the next tick tries again.
        return result;
    }
    const AgentSource source = request.agent.source;
    if (source != AgentSource::codex && context) {
        context->processLaunchedAt = request.launchedAt;
    }

    // The published snapshot is still right when the viewed thread, the day and, for Antigravity,
    // the project are the same: the every-second request then costs no query.
    const std::string viewedThread = context ? context->threadID : std::string();
    const std::string projectInView = request.project.value_or(context ? context->cwd : std::string());
    // An empty snapshotDay equals no day, so a request without a published day goes on to the
    // query.
    if (!request.force && viewedThread == request.snapshotThread && request.snapshotDay == request.day
        && (source != AgentSource::antigravity || projectInView == request.snapshotProject)) {
        return result;
    }

    std::optional<std::string> project = request.project;
    if (!project && !context) {
        project = std::string();
    }
    try {
        // The start of the day stands in for the current time, so requests seconds apart on one
        // day compare equal.
        SnapshotQuery query {cache, source, project, context, request.day, calendar.startOfDay(request.now)};
        if (query != lastQuery) {
            // Forgotten before the call and set only after it, so if the snapshot throws, the
            // previous answer cannot pass for the new question's.
            lastQuery.reset();
            lastSnapshot = reader->snapshot(project, context, source, request.day, calendar, request.now);
            lastQuery = std::move(query);
        }
        result.snapshot = lastSnapshot;
    } catch (const std::exception&) {
        result.snapshot.reset();
    }
    return result;
}

// What was asked of a connection means nothing to the next one: their change stamps do not compare.
void ViewedThreadFollow::closeReader()
{
    reader.reset();
    lastQuery.reset();
    viewedSessions.reset();
}

// While the cache is as it was, so is the list of the agent's sessions.
std::shared_ptr<const std::vector<AgentSession>> ViewedThreadFollow::sessionsOf(AgentSource source,
                                                                                const ChangeStamp& cache)
{
    if (!viewedSessions || viewedSessions->cache != cache || viewedSessions->source != source) {
        // Results handed out earlier share ownership of the old list, so it lives on for them
        // after this reset.
        viewedSessions.reset();
        viewedSessions = ListedSessions {
            cache, source, std::make_shared<const std::vector<AgentSession>>(reader->agentSessions(source))};
    }
    return viewedSessions->sessions;
}

} // namespace orvane
