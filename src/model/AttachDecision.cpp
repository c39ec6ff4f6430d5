#include "model/AttachDecision.h"

#include "host/WindowAgentResolver.h"
#include "platform/AgentApplicationIds.h"

#include <algorithm>

namespace orvane {
namespace {

bool isTerminal(const std::string& bundle)
{
    const auto& terminals = WindowAgentResolver::terminalBundles;
    return std::find(terminals.begin(), terminals.end(), bundle) != terminals.end();
}

bool sameAgent(const AgentIdentity& a, const AgentIdentity& b)
{
    return a.bundleIdentifier == b.bundleIdentifier && a.source == b.source;
}

AttachDecision claudeDesktop(const AttachDecision::Situation& now)
{
    AttachDecision decision;
    const bool sameWindow
        = now.previous && now.previous->windowID == now.host.windowID && now.previous->processID == now.host.processID;
    decision.agent = {now.host.bundleIdentifier, "Claude Code", AgentSource::claude};
    // A new name alone is no new agent.
    decision.agentStep
        = sameAgent(now.agent, decision.agent) ? AttachDecision::AgentStep::keep : AttachDecision::AgentStep::takeUp;
    if (!sameWindow) {
        // The follow sets it again from whether a Claude session is found in the new window.
        decision.recognized = false;
        decision.sessionStep = AttachDecision::SessionStep::reset;
        decision.readAppearance = true;
    }
    decision.follow = !sameWindow || now.previous->title != now.host.title;
    decision.tellChange = true;
    return decision;
}

AttachDecision unrecognised(const AttachDecision::Situation& now)
{
    AttachDecision decision;
    decision.recognized = false;
    decision.agentStep = AttachDecision::AgentStep::standIn;
    decision.agent = {now.host.bundleIdentifier, now.host.name, AgentSource::codex};
    decision.sessionStep = AttachDecision::SessionStep::reset;
    const bool unchanged = now.previous == now.host && !now.formerRecognition;
    decision.readAppearance = !unchanged;
    decision.tellChange = !unchanged;
    return decision;
}

std::string agentName(const AgentHostIdentity& host, AgentSource source)
{
    if (isTerminal(host.bundleIdentifier)) {
        return host.name;
    }
    if (source == AgentSource::claude || source == AgentSource::cowork) {
        return "Claude";
    }
    return std::string(AgentSources::name(source));
}

AttachDecision recognised(const AttachDecision::Situation& now, AgentSource source,
                          const std::vector<AgentSession>& knownSessions)
{
    AttachDecision decision;
    decision.recognized = true;
    decision.agent = {now.host.bundleIdentifier, agentName(now.host, source), source};
    const bool agentChanged = !sameAgent(now.agent, decision.agent);
    // An unrecognised window left this bundle as a Codex agent without its stored project; now that an
    // agent is known here, its choices are taken up as for any new agent.
    decision.agentStep
        = agentChanged || !now.formerRecognition ? AttachDecision::AgentStep::takeUp : AttachDecision::AgentStep::keep;

    decision.session = source == AgentSource::antigravity
        ? std::nullopt
        : WindowAgentResolver::session(now.host, source, knownSessions);
    const bool sameWindowNumber = now.previous && now.previous->windowID == now.host.windowID;
    const bool windowChanged = !sameWindowNumber || now.previous->title != now.host.title;
    // The window, the agent and its recognition as they were: only a session the title names is news.
    const bool settled = !windowChanged && !agentChanged && now.formerRecognition;

    if (decision.session) {
        decision.sessionStep = AttachDecision::SessionStep::select;
    } else if (source == AgentSource::antigravity && sameWindowNumber) {
        // A session chosen by hand for this Antigravity window stays.
    } else if (!settled) {
        decision.sessionStep = AttachDecision::SessionStep::reset;
    }
    decision.follow = !settled || decision.session.has_value();
    decision.readAppearance = !settled;
    return decision;
}

} // namespace

AttachDecision AttachDecision::decide(const Situation& situation, const std::vector<AgentSession>& knownSessions)
{
    const std::optional<AgentSource> source = WindowAgentResolver::source(situation.host, knownSessions);
    // In the Claude desktop app, Claude Code is followed before it is recognised.
    const bool claudeDesktopHost = situation.host.bundleIdentifier == AgentApplicationIds::claudeDesktop;
    if (claudeDesktopHost && (!source || *source == AgentSource::claude)) {
        return claudeDesktop(situation);
    }
    if (!source) {
        return unrecognised(situation);
    }
    return recognised(situation, *source, knownSessions);
}

} // namespace orvane
