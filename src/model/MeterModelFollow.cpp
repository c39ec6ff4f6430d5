#include "host/AntigravityWindowContext.h"
#include "host/ClaudeDesktopTracker.h"
#include "host/ViewedThreadTracker.h"
#include "model/MeterModel.h"
#include "platform/MainQueue.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"
#include "store/UsageStore.h"

#include <exception>

namespace orvane {
namespace {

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

bool sameHost(const std::optional<AgentHostIdentity>& before, const std::optional<AgentHostIdentity>& now)
{
    if (!before || !now) {
        return !before && !now;
    }
    return before->windowID == now->windowID && before->title == now->title;
}

} // namespace

// Everything a run needs, taken on the main thread when it starts.
struct MeterModel::FollowRequest
{
    bool force = false;
    bool isClaudeDesktop = false;
    bool codexOrClaudeDesktop = false;
    AgentIdentity agent;
    std::optional<std::string> session;
    std::optional<std::string> project;
    std::optional<double> date;
    double day = 0;
    double now = 0;
    std::optional<double> snapshotDay;
    std::string snapshotThread;
    std::string snapshotProject;
    std::optional<AgentHostIdentity> host;
    std::int32_t processID = 0;
    std::optional<double> launchedAt;
    bool singleWindow = false;
};

struct MeterModel::FollowResult
{
    std::optional<UsageSnapshot> snapshot;
    std::vector<AgentSession> sessions;
    bool claudeFound = false;
};

void MeterModel::followViewedThread(bool force)
{
    // An unrecognised host has nothing to follow.
    if (!*targetRecognized && !meteringClaudeDesktop()) {
        return;
    }
    // Requests during a run become one re-run, forced when any of them was.
    if (trackingView) {
        displayPending = true;
        forceDisplayPending = forceDisplayPending || force;
        return;
    }
    trackingView = true;

    viewQueue->async([weak = weak_from_this(), request = followRequest(force)] {
        auto model = weak.lock();
        if (!model) {
            return;
        }
        FollowResult result = model->followContext(request);
        MainQueue& mainQueue = *model->services.mainQueue;
        mainQueue.post(
            [model = std::move(model), request, result = std::move(result)] { model->followApply(request, result); });
    });
}

MeterModel::FollowRequest MeterModel::followRequest(bool force) const
{
    FollowRequest request;
    request.force = force;
    request.isClaudeDesktop = meteringClaudeDesktop();
    request.codexOrClaudeDesktop = agent->bundleIdentifier == codexBundle || request.isClaudeDesktop;
    request.agent = *agent;
    request.session = selectedSession;
    request.project = *selectedProject;
    request.date = *selectedDate;
    request.now = services.now();
    request.day = calendar.startOfDay(selectedDate->value_or(request.now));
    request.snapshotDay = snapshot->dayStart;
    request.snapshotThread = snapshot->threadID;
    request.snapshotProject = snapshot->project;
    request.host = attachedHost;

    std::optional<RunningApplication> application;
    if (attachedHost) {
        application = services.workspace->runningApplication(attachedHost->processID);
    }
    if (!application) {
        application = services.workspace->firstRunning(agent->bundleIdentifier);
    }
    if (application) {
        request.processID = application->processID;
        request.launchedAt = application->launchDate;
    }
    if (request.isClaudeDesktop) {
        request.singleWindow = showsSingleWindow(request.processID);
    }
    return request;
}

std::optional<ViewedContext> MeterModel::viewedContext(const FollowRequest& request,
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
        const AntigravityWindowContext::Desktop desktop {*services.accessibility, *services.workspace, services.uptime};
        return AntigravityWindowContext::resolve(*request.host, sessions, reader->antigravityProjectLabels(), desktop);
    }
    return listedContext(sessions, request.session);
}

bool MeterModel::showsSingleWindow(std::int32_t processID) const
{
    constexpr double minimumWidth = 400;
    constexpr double minimumHeight = 250;
    int count = 0;
    for (const WindowInfo& window : services.windowList->windows(true)) {
        if (window.ownerProcessID == processID && window.layer == 0 && window.bounds
            && window.bounds->width > minimumWidth && window.bounds->height > minimumHeight) {
            ++count;
        }
    }
    return count < 2;
}

MeterModel::FollowResult MeterModel::followContext(const FollowRequest& request)
{
    FollowResult result;
    std::optional<ViewedContext> context;
    UsageStore::ChangeStamp cache;
    try {
        if (reader && reader->replaced()) {
            closeReader();
        }
        if (!reader) {
            reader = std::make_unique<UsageStore>(root, database, true);
        }
        cache = reader->changeStamp();
        result.sessions = sessionsOf(request.agent.source, cache);
        context = viewedContext(request, result.sessions);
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
    if (!request.force && viewedThread == request.snapshotThread && request.snapshotDay == request.day
        && (source != AgentSource::antigravity || projectInView == request.snapshotProject)) {
        return result;
    }

    std::optional<std::string> project = request.project;
    if (!project && !context) {
        project = std::string();
    }
    try {
        SnapshotQuery query {cache, source, project, context, request.day, calendar.startOfDay(request.now)};
        if (query != lastQuery) {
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
void MeterModel::closeReader()
{
    reader.reset();
    lastQuery.reset();
    viewedSessions.reset();
}

// While the cache is as it was, so is the list of the agent's sessions.
const std::vector<AgentSession>& MeterModel::sessionsOf(AgentSource source, const UsageStore::ChangeStamp& cache)
{
    if (!viewedSessions || viewedSessions->cache != cache || viewedSessions->source != source) {
        viewedSessions.reset();
        viewedSessions = ListedSessions {cache, source, reader->agentSessions(source)};
    }
    return viewedSessions->sessions;
}

void MeterModel::followApply(const FollowRequest& request, const FollowResult& result)
{
    trackingView = false;
    const bool current = (*targetRecognized || request.isClaudeDesktop) && sameHost(request.host, attachedHost)
        && agent->bundleIdentifier == request.agent.bundleIdentifier && agent->source == request.agent.source
        && selectedSession == request.session && *selectedProject == request.project && *selectedDate == request.date;
    // A result computed for an earlier choice is never shown.
    if (current && result.snapshot) {
        UsageSnapshot published = *result.snapshot;
        // Only the Codex app tells whether a Codex thread runs; in a terminal its state is unknown.
        if (!request.codexOrClaudeDesktop && request.agent.source == AgentSource::codex) {
            published.runtimeKnown = false;
            published.isRunning = false;
            published.speed.reset();
        }
        // What is shown already is not published again: the views and the menu would only redo it.
        const bool shown = !*loading && *snapshot == published && *agentSessions == result.sessions
            && (!request.isClaudeDesktop || *targetRecognized == result.claudeFound);
        if (!shown) {
            agentSessions = result.sessions;
            if (request.isClaudeDesktop) {
                targetRecognized = result.claudeFound;
            }
            loading = false;
            snapshot = std::move(published);
            callChange();
        }
    }
    if (displayPending) {
        const bool force = forceDisplayPending;
        displayPending = false;
        forceDisplayPending = false;
        followViewedThread(force);
    }
}

} // namespace orvane
