/*
 * Keeps the shown usage in step with the thread being viewed. followViewedThread admits a run and
 * starts it with a request that copies the model's present choices; followApply compares that copy
 * with the model when the result arrives, publishes what is both current and new, and starts the
 * re-run that was asked for meanwhile. A field that affects the result therefore belongs in the
 * request and in the check of followApply.
 */
#include "host/MainWindowRule.h"
#include "model/MeterModel.h"
#include "platform/AgentApplicationIds.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

namespace orvane {
namespace {

// The title counts as well as the window: window 12 going from title "A" to "B" is another host
// here, so a result for "A" is dropped. Two absent hosts are the same, one absent host is not.
bool sameHost(const std::optional<AgentHostIdentity>& before, const std::optional<AgentHostIdentity>& now)
{
    if (!before || !now) {
        return !before && !now;
    }
    return before->windowID == now->windowID && before->title == now->title;
}

} // namespace

void MeterModel::followViewedThread(bool force)
{
    // An unrecognised host has nothing to follow.
    if (!*targetRecognized && !meteringClaudeDesktop()) {
        return;
    }
    // Requests during a run become one re-run, forced when any of them was.
    if (!threadFollow.admit(force)) {
        return;
    }
    threadFollow.start(followRequest(force));
}

ViewedThreadFollow::Request MeterModel::followRequest(bool force) const
{
    ViewedThreadFollow::Request request;
    request.force = force;
    request.isClaudeDesktop = meteringClaudeDesktop();
    request.codexOrClaudeDesktop = agent->bundleIdentifier == AgentApplicationIds::codex || request.isClaudeDesktop;
    request.agent = *agent;
    request.session = selectedSession;
    request.project = *selectedProject;
    request.date = *selectedDate;
    request.now = services.now();
    // Taken from request.now rather than a second reading of the clock, so that the day and the
    // moment agree even around midnight.
    request.day = calendar.startOfDay(selectedDate->value_or(request.now));
    request.snapshotDay = snapshot->dayStart;
    request.snapshotThread = snapshot->threadID;
    request.snapshotProject = snapshot->project;
    request.host = attachedHost;

    std::optional<RunningApplication> application;
    if (attachedHost) {
        application = services.workspace->runningApplication(attachedHost->processID);
    }
    // The attached process is preferred; any running copy of the agent serves only when there is
    // no host or its process is gone. With neither, the request keeps its default process fields.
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

bool MeterModel::showsSingleWindow(std::int32_t processID) const
{
    int count = 0;
    for (const WindowInfo& window : services.windowList->windows(true)) {
        if (window.ownerProcessID == processID && window.layer == 0 && window.bounds
            && MainWindowRule::isMainWindow(*window.bounds)) {
            ++count;
        }
    }
    // No matching window counts as single too: 0 and 1 give true, 2 gives false.
    return count < 2;
}

void MeterModel::followApply(const ViewedThreadFollow::Request& request, const ViewedThreadFollow::Result& result)
{
    // Each choice in the request must still hold. If session A was requested and B is chosen
    // during the run, A's result is dropped. Claude Desktop passes without being recognised,
    // because its result is what sets targetRecognized below.
    const bool current = (*targetRecognized || request.isClaudeDesktop) && sameHost(request.host, attachedHost)
        && agent->bundleIdentifier == request.agent.bundleIdentifier && agent->source == request.agent.source
        && selectedSession == request.session && *selectedProject == request.project && *selectedDate == request.date;
    // A result computed for an earlier choice is never shown.
    if (current && result.snapshot && result.sessions) {
        // Adjusted as a copy before the comparison below; comparing the raw result with the
        // adjusted snapshot on show could find a difference on every run.
        UsageSnapshot published = *result.snapshot;
        // Only the Codex app tells whether a Codex thread runs; in a terminal its state is unknown.
        if (!request.codexOrClaudeDesktop && request.agent.source == AgentSource::codex) {
            published.runtimeKnown = false;
            published.isRunning = false;
            published.speed.reset();
        }
        // What is shown already is not published again: the views and the menu would only redo it.
        const bool sameSessions = result.sessions == shownSessions || *agentSessions == *result.sessions;
        // While loading, even an equal result must go through, or the loading state set by
        // switchAgent would stay.
        const bool shown = !*loading && *snapshot == published && sameSessions
            && (!request.isClaudeDesktop || *targetRecognized == result.claudeFound);
        if (!shown) {
            if (!sameSessions) {
                agentSessions = *result.sessions;
            }
            shownSessions = result.sessions;
            if (request.isClaudeDesktop) {
                targetRecognized = result.claudeFound;
            }
            loading = false;
            snapshot = std::move(published);
            callChange();
        }
    }
    // Reached for dropped and empty results too, since a request waiting behind this run would
    // otherwise be lost. The re-run builds a fresh request from the present choices.
    if (const auto force = threadFollow.takeRerun()) {
        followViewedThread(*force);
    }
}

} // namespace orvane
