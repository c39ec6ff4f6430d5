/*
 * Turns the model's present state and the caller's inputs into a flat list of menu rows, some with
 * a submenu. rows() lays them out from top to bottom and leaves the submenus to the helpers above
 * it, which keep no state between calls. In the submenus of choices, a row's represented value
 * says which item it stands for and comes back with the action when the row is picked. A row that
 * carries an action but no such value stands for the automatic choice, such as following the
 * viewed project.
 */
#include "app/StatusMenu.h"

#include "agents/CharacterPrefix.h"
#include "app/LoginItem.h"
#include "app/QuotaRows.h"
#include "base/IcuTimeZone.h"
#include "base/LocalizedDate.h"
#include "model/MeterModel.h"
#include "platform/AgentApplicationIds.h"

#include <unicode/locid.h>

#include <filesystem>

namespace orvane {
namespace {

// Makes a row that acts when picked. The represented value and the tooltip stay unset; callers
// that need them add them afterwards.
MenuRow row(std::string title, MenuAction action, bool checked = false)
{
    MenuRow made;
    made.title = std::move(title);
    made.action = action;
    made.state = checked ? MenuState::on : MenuState::off;
    return made;
}

// Makes a row that opens a submenu; it sets neither an action nor a check state.
MenuRow parent(std::string title, std::vector<MenuRow> submenu)
{
    MenuRow made;
    made.title = std::move(title);
    made.submenu = std::move(submenu);
    return made;
}

// Gives none both without a follower and with an empty target list, so the menu drops the entry
// instead of showing an empty submenu.
std::optional<MenuRow> attachMenu(const MeterModel& model, const StatusMenu::Inputs& inputs, const AppStrings& strings)
{
    if (!inputs.attachmentTargets || inputs.attachmentTargets->empty()) {
        return std::nullopt;
    }
    std::vector<MenuRow> targets;
    for (const auto& target : *inputs.attachmentTargets) {
        const bool attached = model.attachedHost && model.attachedHost->windowID == target.id;
        // The reference from emplace_back holds until the vector next grows, so it is used within
        // this pass of the loop and not kept. The same holds in the loops below.
        auto& made = targets.emplace_back(row(target.title, MenuAction::attachWindow, attached));
        made.represented = target.id;
    }
    return parent(strings.text(InterfaceText::attachWindow), std::move(targets));
}

// Picks the text of the automatic entry above the sessions. Claude in its desktop app has one even
// when no session is listed, Antigravity has one when there are sessions, and other agents have
// none.
std::optional<InterfaceText> sessionHead(const MeterModel& model)
{
    const auto& agent = *model.agent;
    if (agent.bundleIdentifier == AgentApplicationIds::claudeDesktop && agent.source == AgentSource::claude) {
        return InterfaceText::followClaudeSession;
    }
    if (agent.source == AgentSource::antigravity && !model.agentSessions->empty()) {
        return InterfaceText::followWindowSession;
    }
    return std::nullopt;
}

MenuRow sessionMenu(const MeterModel& model, const StatusMenu::Inputs& inputs, const AppStrings& strings)
{
    std::vector<MenuRow> sessions;
    if (const auto head = sessionHead(model)) {
        // Carries no represented value, so picking it clears the chosen session; it is checked
        // while none is chosen.
        sessions.push_back(row(strings.text(*head), MenuAction::selectSession, !model.selectedSession));
        // The separator needs something below it. With a head and no sessions the submenu is that
        // one row, and the placeholder further down is not added either.
        if (!model.agentSessions->empty()) {
            sessions.push_back(MenuRow::separatorRow());
        }
    }
    for (const auto& session : *model.agentSessions) {
        // The check follows the session the snapshot shows, not the one chosen, so while the head
        // is checked the session being followed can be checked as well. The comparison uses key(),
        // but the value handed back on a pick is the id.
        auto& made = sessions.emplace_back(row(StatusMenu::sessionTitle(session, strings, inputs.timeZone),
                                               MenuAction::selectSession, model.snapshot->threadID == session.key()));
        made.represented = session.id;
        made.toolTip = session.project;
    }
    // Reached with neither a head nor a session: one row without an action says why the list is
    // empty, with a text of its own for Grok.
    if (sessions.empty()) {
        MenuRow empty;
        empty.title = strings.text(model.agent->source == AgentSource::grok ? InterfaceText::unavailableTokenAPI
                                                                            : InterfaceText::noSessions);
        sessions.push_back(std::move(empty));
    }
    return parent(strings.text(InterfaceText::viewSession), std::move(sessions));
}

void addLoginRows(std::vector<MenuRow>& rows, const StatusMenu::Inputs& inputs, const AppStrings& strings)
{
    auto& login = rows.emplace_back(row(strings.text(InterfaceText::launchAtLogin), MenuAction::toggleLaunchAtLogin,
                                        inputs.loginStatus == LoginItemStatus::enabled));
    // Waiting for approval shows as a mixed state and adds a second row that leads to the
    // settings. The reference login must not be used after that push_back, which may move the
    // rows.
    if (inputs.loginStatus == LoginItemStatus::requiresApproval) {
        login.state = MenuState::mixed;
        login.toolTip = strings.text(InterfaceText::loginApprovalHelp);
        rows.push_back(row(strings.text(InterfaceText::loginItemsSettings), MenuAction::openLoginItemsSettings));
    } else if (inputs.loginStatus != LoginItemStatus::enabled && !inputs.installed) {
        login.toolTip = strings.text(InterfaceText::loginInstallRequired);
    }
}

MenuRow projectMenu(const MeterModel& model, const AppStrings& strings)
{
    std::vector<MenuRow> projects;
    // The automatic choice, checked while no project is chosen. What it follows depends on how the
    // session is picked, hence the two texts.
    projects.push_back(row(strings.text(model.manualSessionSelection() ? InterfaceText::selectedSessionProject
                                                                       : InterfaceText::followViewedProject),
                           MenuAction::selectProject, !*model.selectedProject));
    projects.push_back(MenuRow::separatorRow());
    for (const auto& project : model.snapshot->projects) {
        auto& made = projects.emplace_back(row(StatusMenu::projectTitle(project, *model.snapshot, strings),
                                               MenuAction::selectProject, *model.selectedProject == project));
        // The full project string is both the value handed back and the tooltip, since the title
        // may be just a folder name that two projects share.
        made.represented = project;
        made.toolTip = project;
    }
    return parent(strings.text(InterfaceText::statisticsProject), std::move(projects));
}

MenuRow languageMenu(const MeterModel& model, const AppStrings& strings)
{
    std::vector<MenuRow> languages;
    for (const InterfaceLanguage language : InterfaceLanguages::allCases) {
        auto& made = languages.emplace_back(
            row(strings.languageName(language), MenuAction::selectLanguage, *model.language == language));
        // The language travels as its raw string, which the receiver turns back into a language.
        made.represented = std::string(InterfaceLanguages::rawValue(language));
    }
    return parent(strings.text(InterfaceText::language), std::move(languages));
}

} // namespace

std::vector<MenuRow> StatusMenu::rows(const MeterModel& model, const Inputs& inputs)
{
    const AppStrings strings = model.strings();
    std::vector<MenuRow> rows;
    MenuRow title;
    title.title = strings.format(InterfaceText::menuTitle, model.agent->name);
    rows.push_back(std::move(title));
    rows.push_back(MenuRow::separatorRow());
    for (std::size_t index = 0; index < QuotaRows::quotaSources.size(); ++index) {
        MenuRow quota;
        // Index 0 gets tag 300 for Codex, 1 gets 301 for Claude and 2 gets 302 for Antigravity.
        // The titles are filled in later by looking up these tags.
        quota.tag = QuotaRows::quotaMenuTag + static_cast<int>(index);
        rows.push_back(std::move(quota));
    }
    rows.push_back(MenuRow::separatorRow());
    // From here to the language menu the rows run without separators.
    if (auto attach = attachMenu(model, inputs, strings)) {
        rows.push_back(std::move(*attach));
    }
    // The submenu of sessions appears just for agents whose session is picked by hand.
    if (model.manualSessionSelection()) {
        rows.push_back(sessionMenu(model, inputs, strings));
    }
    rows.push_back(row(strings.text(*model.showPanel ? InterfaceText::hidePanel : InterfaceText::showPanel),
                       MenuAction::togglePanel));
    rows.push_back(row(strings.text(InterfaceText::followWindow), MenuAction::toggleFollow, *model.followsWindow));
    rows.push_back(
        row(strings.text(InterfaceText::foregroundOnly), MenuAction::toggleVisibility, *model.onlyForeground));
    addLoginRows(rows, inputs, strings);
    rows.push_back(projectMenu(model, strings));
    rows.push_back(row(strings.text(InterfaceText::opacity), MenuAction::showOpacity));
    rows.push_back(row(strings.text(InterfaceText::showTodayPeakSpeed), MenuAction::toggleTodayPeakSpeed,
                       *model.showsTodayPeakSpeed));
    rows.push_back(languageMenu(model, strings));
    rows.push_back(MenuRow::separatorRow());
    MenuRow status;
    status.title = strings.diagnostic(*model.status);
    rows.push_back(std::move(status));
    rows.push_back(MenuRow::separatorRow());
    auto& quit = rows.emplace_back(row(strings.text(InterfaceText::quit), MenuAction::quit));
    quit.key = "q";
    return rows;
}

// A title equal to the id counts as no title. A session with project name "app" and id
// "0123456789abcdef" then reads "app · 0123456789ab"; the head of the id keeps sessions of one
// project apart.
std::string StatusMenu::sessionTitle(const AgentSession& session, const AppStrings& strings,
                                     const std::string& timeZone)
{
    if (session.title != session.id) {
        return session.title;
    }
    const std::string label = !session.project.empty()
        ? session.projectName()
        : localizedDate(session.updated, "MMMdjmm", icu::Locale(strings.locale().c_str()), *icuTimeZone(timeZone));
    return label + " · " + characterPrefix(session.id, 12);
}

std::string StatusMenu::projectTitle(const std::string& project, const UsageSnapshot& snapshot,
                                     const AppStrings& strings)
{
    if (const auto label = snapshot.projectLabels.find(project); label != snapshot.projectLabels.end()) {
        return label->second;
    }
    // The unassigned project is recognised by its Chinese text whatever the interface language, so
    // the test uses that text and the title the translated one.
    if (project == InterfaceTexts::chinese(InterfaceText::unassignedProject)) {
        return strings.text(InterfaceText::unassignedProject);
    }
    // "/home/a/app" gives "app".
    return std::filesystem::path(project).filename().string();
}

} // namespace orvane
