/*
 * Changes what the model meters: host, agent, session, project, day and language. attach turns a
 * host into a decision and apply carries it out, through switchAgent or standIn where the agent
 * changes. Choosing a session, project or day ends in a forced followViewedThread, which builds
 * its request from these fields, so they must be set before that call.
 */
#include "model/MeterModel.h"
#include "model/Settings.h"

namespace orvane {

void MeterModel::switchAgent(const AgentIdentity& identity)
{
    agent = identity;
    selectedSession.reset();
    selectedProject = Settings::project(identity.source).stored(*services.defaults);
    loading = true;
    snapshot = UsageSnapshot();
    agentSessions = {};
    // Goes together with emptying agentSessions: followApply takes a list equal to shownSessions
    // as already published and would leave agentSessions empty.
    shownSessions.reset();
    followViewedThread(true);
    callChange();
}

void MeterModel::standIn(const AgentIdentity& identity)
{
    agent = identity;
    // The stored project choices stay for when a known agent comes back.
    selectedProject = std::nullopt;
    agentSessions = {};
    shownSessions.reset();
    snapshot = UsageSnapshot();
    loading = false;
}

void MeterModel::attach(const AgentHostIdentity& host)
{
    // Decided while attachedHost still holds the previous host; the new one must be in place
    // before apply, whose follow and appearance steps read it.
    const AttachDecision decision
        = AttachDecision::decide({host, attachedHost, *targetRecognized, *agent}, knownSessions);
    attachedHost = host;
    apply(decision);
}

void MeterModel::apply(const AttachDecision& decision)
{
    // Comes before the agent step, because the follow inside switchAgent can return at once while
    // the target counts as unrecognised.
    if (decision.recognized) {
        targetRecognized = *decision.recognized;
    }
    switch (decision.agentStep) {
    case AttachDecision::AgentStep::keep:
        break;
    case AttachDecision::AgentStep::takeUp:
        switchAgent(decision.agent);
        break;
    case AttachDecision::AgentStep::standIn:
        standIn(decision.agent);
        break;
    }
    // Comes after the agent step, since switchAgent clears selectedSession and would wipe out a
    // session selected earlier.
    switch (decision.sessionStep) {
    case AttachDecision::SessionStep::keep:
        break;
    case AttachDecision::SessionStep::reset:
        selectedSession.reset();
        break;
    case AttachDecision::SessionStep::select:
        selectedSession = decision.session;
        break;
    }
    if (decision.follow) {
        followViewedThread(true);
    }
    if (decision.readAppearance) {
        refreshHostAppearance();
    }
    if (decision.tellChange) {
        callChange();
    }
}

void MeterModel::chooseSession(const std::optional<std::string>& session)
{
    selectedSession = session;
    selectedProject = std::nullopt;
    Settings::project(agent->source).remove(*services.defaults);
    followViewedThread(true);
}

void MeterModel::chooseProject(const std::optional<std::string>& project)
{
    selectedProject = project;
    if (project) {
        Settings::project(agent->source).save(*services.defaults, *project);
    } else {
        Settings::project(agent->source).remove(*services.defaults);
    }
    followViewedThread(true);
}

void MeterModel::chooseDate(const std::optional<double>& date)
{
    const double today = calendar.startOfDay(services.now());
    // Today is kept as no date, so that followRequest moves on with the clock: chosen on the 4th,
    // it means the 5th after midnight. Another day stays fixed at its start.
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
    Settings::interfaceLanguage.save(languageDefaults, std::string(InterfaceLanguages::rawValue(chosen)));
    callChange();
}

void MeterModel::systemLanguageChanged()
{
    // Only a model that follows the system speaks another language now.
    if (*language != InterfaceLanguage::system) {
        return;
    }
    // No field is assigned here, so the subscribers have to be told by hand.
    objectWillChange.send();
    callChange();
}

} // namespace orvane
