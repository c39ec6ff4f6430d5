#pragma once

#include "agents/AgentSession.h"
#include "host/AgentHostIdentity.h"
#include "host/HostAppearance.h"
#include "host/HostTypography.h"
#include "model/AgentIdentity.h"
#include "model/AppStrings.h"
#include "model/AppearanceRead.h"
#include "model/AttachDecision.h"
#include "model/ChangePublisher.h"
#include "model/InterfaceLanguage.h"
#include "model/MeterServices.h"
#include "model/Published.h"
#include "model/Settings.h"
#include "model/UsageDayKind.h"
#include "model/UsageRefresh.h"
#include "model/ViewedThreadFollow.h"
#include "model/WorkerQueue.h"
#include "store/DayCalendar.h"
#include "store/UsageSnapshot.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The one observed model of the application: what the panel and the menu show, the settings, and
// the workers that keep them current on their own queues. Published fields and every operation
// belong to the main thread; the workers hold the model weakly and hand their results back.
class MeterModel final : public std::enable_shared_from_this<MeterModel>
{
public:
    static constexpr double defaultBackgroundOpacity = Settings::backgroundOpacity.fallback;

    // Reads the settings and sets up the queues and readers; opens no store and starts no work.
    // The language is kept in `languageDefaults` when given, else with the other settings.
    static std::shared_ptr<MeterModel> create(std::filesystem::path root, std::filesystem::path database,
                                              MeterServices services, UserDefaults* languageDefaults = nullptr);
    ~MeterModel();

    MeterModel(const MeterModel&) = delete;
    MeterModel& operator=(const MeterModel&) = delete;

    // Fires before every change of a published field.
    ChangePublisher objectWillChange;
    [[nodiscard]] ChangePublisher::Subscription subscribeWillChange(std::function<void()> subscriber);

    Published<InterfaceLanguage> language;
    UserDefaults& languageDefaults;
    Published<AgentIdentity> agent;
    // None: follow the system's look.
    Published<std::optional<HostAppearance>> hostAppearance;
    Published<HostTypography> hostTypography;
    // The current agent's cached sessions, for the session menu.
    Published<std::vector<AgentSession>> agentSessions;
    // The agent's own id of the session chosen by hand or matched to the window; none follows the host.
    std::optional<std::string> selectedSession;
    Published<bool> targetRecognized;
    std::optional<AgentHostIdentity> attachedHost;
    // Sessions of every source from the last refresh, to recognise windows by.
    std::vector<AgentSession> knownSessions;
    Published<UsageSnapshot> snapshot;
    // Kept in Chinese; shown through AppStrings::diagnostic.
    Published<std::string> status;
    // No snapshot yet for the current agent, project or day.
    Published<bool> loading;
    Published<double> backgroundOpacity;
    Published<bool> showingOpacity;
    Published<bool> showsTodayPeakSpeed;
    Published<bool> followsWindow;
    Published<bool> onlyForeground;
    Published<bool> isPresented;
    // None follows the viewed project.
    Published<std::optional<std::string>> selectedProject;
    // Start of the chosen day; none means today.
    Published<std::optional<double>> selectedDate;
    Published<bool> showPanel;

    // Installed by the shell; an empty callback is not called.
    std::function<void()> onChange;
    // After hostAppearance or backgroundOpacity changed.
    std::function<void()> onAppearanceChange;

    // Derived values (MeterModel.cpp)
    AppStrings strings() const;
    double statisticsDate() const;
    bool usageUnavailable() const;
    bool dayLoading() const;
    std::string dayTitle(UsageDayKind kind) const;
    bool manualSessionSelection() const;
    std::string runtimeLabel() const;
    std::string emptyRecordsLabel() const;
    std::string historyDate() const;

    // Display settings, written back at once (MeterModel.cpp)
    void setBackgroundOpacity(double opacity);
    void toggleTodayPeakSpeed();
    void toggleFollow();
    // Calls no change callback: the follower that docked or released the panel calls it itself.
    void setFollowsWindow(bool follows);
    void toggleVisibility();

    // The panel's state that the shell and the follower share, set only here (MeterModel.cpp)
    void setShowPanel(bool show);
    // Whether the panel is on screen; a view presents its readings only while it is. Only a change
    // is published.
    void setPresented(bool presented);

    // Cache refresh (MeterModelRefresh.cpp)
    void refresh();

    // Following the viewed thread (MeterModelFollow.cpp)
    void followViewedThread(bool force);

    // Host attachment and user choices (MeterModelAttach.cpp)
    void attach(const AgentHostIdentity& host);
    void chooseSession(const std::optional<std::string>& session);
    void chooseProject(const std::optional<std::string>& project);
    void chooseDate(const std::optional<double>& date);
    void chooseLanguage(InterfaceLanguage chosen);
    void systemLanguageChanged();

    // Host appearance refresh (MeterModelAppearance.cpp)
    void refreshHostAppearance();

private:
    struct Token
    {
    };

public:
    // Use create(): the model must be owned by a shared pointer for its background work.
    MeterModel(Token, std::filesystem::path root, std::filesystem::path database, MeterServices services,
               UserDefaults& languageDefaults);

private:
    MeterServices services;
    DayCalendar calendar;

    // The last pass could not open the writable cache.
    bool cacheUnopened = false;
    // The cache was opened anew after its file was replaced, which the next status says.
    bool cacheStartedOver = false;
    // The follow's list that `agentSessions` was copied from: the same list is the same sessions.
    std::shared_ptr<const std::vector<AgentSession>> shownSessions;

    // The workers, each owning its queue. Their queues are made, and listed for quitting, in this
    // order: appearance, usage, browsing.
    AppearanceRead appearanceRead;
    UsageRefresh usageRefresh;
    ViewedThreadFollow threadFollow;

    // Claude Code in the Claude desktop app, which is followed before it is recognised.
    bool meteringClaudeDesktop() const;
    void callChange() const;
    void callAppearanceChange() const;
    // The workers' queues, whose work runs only while the model lives.
    WorkerQueue workerQueue(const std::string& label, SerialQueue::Priority priority);

    // Cache refresh internals
    void refreshSucceeded(const UsageRefresh::Passed& result);
    // The status line a successful pass leaves.
    std::string passStatus(const UsageRefresh::Passed& result) const;
    void refreshFailed(const UsageRefresh::Failed& failure);
    // The cache was replaced under the store, which is gone; the next pass opens the path anew.
    void cacheLetGo();
    // A settings write failed since the last one that succeeded.
    bool settingsUnsaved() const;

    // Following internals
    ViewedThreadFollow::Request followRequest(bool force) const;
    // Whether the Claude desktop process shows one main window; palettes and small panels do not count.
    bool showsSingleWindow(std::int32_t processID) const;
    void followApply(const ViewedThreadFollow::Request& request, const ViewedThreadFollow::Result& result);

    // Attachment internals
    void apply(const AttachDecision& decision);
    void switchAgent(const AgentIdentity& identity);
    // An unrecognised window shows its application as a Codex agent with nothing to show.
    void standIn(const AgentIdentity& identity);

    // Appearance internals
    // The bound host's, else the agent's.
    std::string appearanceBundle() const;
    // None: the host follows the system's look.
    static std::optional<AppearanceRead::Host> readableHost(const std::string& bundle);
    void applyAppearance(const AppearanceRead::Request& read, const AppearanceRead::Result& result);
    void setHostTypography(const HostTypography& typography);
};

} // namespace orvane
