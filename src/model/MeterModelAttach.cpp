#include "host/WindowAgentResolver.h"
#include "model/MeterModel.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace orvane {
namespace {

bool isTerminal(const std::string& bundle)
{
    const auto& terminals = WindowAgentResolver::terminalBundles;
    return std::find(terminals.begin(), terminals.end(), bundle) != terminals.end();
}

} // namespace

std::string MeterModel::projectKey(AgentSource source)
{
    if (source == AgentSource::codex) {
        return "project";
    }
    return "project." + std::string(AgentSources::rawValue(source));
}

void MeterModel::useAgent(const AgentIdentity& identity)
{
    // A new name alone is no new agent.
    if (agent->bundleIdentifier == identity.bundleIdentifier && agent->source == identity.source) {
        return;
    }
    switchAgent(identity);
}

void MeterModel::switchAgent(const AgentIdentity& identity)
{
    agent = identity;
    selectedSession.reset();
    selectedProject = services.defaults->string(projectKey(identity.source));
    loading = true;
    snapshot = UsageSnapshot();
    agentSessions = {};
    followViewedThread(true);
    callChange();
}

void MeterModel::attach(const AgentHostIdentity& host)
{
    const std::optional<AgentHostIdentity> previous = attachedHost;
    const bool formerRecognition = *targetRecognized;
    attachedHost = host;
    const std::optional<AgentSource> source = WindowAgentResolver::source(host, knownSessions);
    if (host.bundleIdentifier == claudeDesktopBundle && (!source || *source == AgentSource::claude)) {
        attachClaudeDesktop(host, previous);
    } else if (!source) {
        attachUnrecognised(host, previous, formerRecognition);
    } else {
        attachRecognised(host, *source, previous, formerRecognition);
    }
}

void MeterModel::attachClaudeDesktop(const AgentHostIdentity& host, const std::optional<AgentHostIdentity>& previous)
{
    const bool sameWindow = previous && previous->windowID == host.windowID && previous->processID == host.processID;
    if (!sameWindow) {
        // The follow sets it again from whether a Claude session is found in the new window.
        selectedSession.reset();
        targetRecognized = false;
    }
    useAgent({host.bundleIdentifier, "Claude Code", AgentSource::claude});
    if (!sameWindow) {
        followViewedThread(true);
        refreshHostAppearance();
    } else if (previous->title != host.title) {
        followViewedThread(true);
    }
    callChange();
}

void MeterModel::attachUnrecognised(const AgentHostIdentity& host, const std::optional<AgentHostIdentity>& previous,
                                    bool formerRecognition)
{
    targetRecognized = false;
    agent = AgentIdentity {host.bundleIdentifier, host.name, AgentSource::codex};
    selectedSession.reset();
    // The stored project choices stay for when a known agent comes back.
    selectedProject = std::nullopt;
    agentSessions = {};
    snapshot = UsageSnapshot();
    loading = false;
    if (previous == host && !formerRecognition) {
        return;
    }
    refreshHostAppearance();
    callChange();
}

void MeterModel::attachRecognised(const AgentHostIdentity& host, AgentSource source,
                                  const std::optional<AgentHostIdentity>& previous, bool formerRecognition)
{
    targetRecognized = true;
    std::string name;
    if (isTerminal(host.bundleIdentifier)) {
        name = host.name;
    } else if (source == AgentSource::claude || source == AgentSource::cowork) {
        name = "Claude";
    } else {
        name = std::string(AgentSources::name(source));
    }
    const bool agentChanged = agent->bundleIdentifier != host.bundleIdentifier || agent->source != source;
    if (formerRecognition) {
        useAgent({host.bundleIdentifier, name, source});
    } else {
        // An unrecognised window left this bundle as a Codex agent without its stored project; now
        // that an agent is known here, take its choices up as for any new agent.
        switchAgent({host.bundleIdentifier, name, source});
    }

    const std::optional<std::string> matched
        = source == AgentSource::antigravity ? std::nullopt : WindowAgentResolver::session(host, source, knownSessions);
    const bool sameWindowNumber = previous && previous->windowID == host.windowID;
    const bool windowChanged = !sameWindowNumber || previous->title != host.title;

    if (matched) {
        selectedSession = matched;
    } else if (source == AgentSource::antigravity && sameWindowNumber) {
        // A session chosen by hand for this Antigravity window stays.
    } else {
        if (!windowChanged && !agentChanged && formerRecognition) {
            return;
        }
        selectedSession.reset();
    }

    if (windowChanged) {
        followViewedThread(true);
        refreshHostAppearance();
        return;
    }
    if (!agentChanged && formerRecognition && !matched) {
        return;
    }
    followViewedThread(true);
    if (agentChanged || !formerRecognition) {
        refreshHostAppearance();
    }
}

void MeterModel::chooseSession(const std::optional<std::string>& session)
{
    selectedSession = session;
    selectedProject = std::nullopt;
    services.defaults->remove(projectKey(agent->source));
    followViewedThread(true);
}

void MeterModel::chooseProject(const std::optional<std::string>& project)
{
    selectedProject = project;
    if (project) {
        services.defaults->set(projectKey(agent->source), *project);
    } else {
        services.defaults->remove(projectKey(agent->source));
    }
    followViewedThread(true);
}

void MeterModel::chooseDate(const std::optional<double>& date)
{
    const double today = calendar.startOfDay(services.now());
    if (!date || calendar.startOfDay(*date) == today) {
        selectedDate = std::nullopt;
    } else {
        selectedDate = calendar.startOfDay(*date);
    }
    followViewedThread(true);
}

void MeterModel::chooseLanguage(InterfaceLanguage chosen)
{
    language = chosen;
    languageDefaults.set(std::string(InterfaceLanguages::preferenceKey),
                         std::string(InterfaceLanguages::rawValue(chosen)));
    callChange();
}

void MeterModel::systemLanguageChanged()
{
    // Only a model that follows the system speaks another language now.
    if (*language != InterfaceLanguage::system) {
        return;
    }
    objectWillChange.send();
    callChange();
}

} // namespace orvane
