#pragma once

#include "agents/AgentSession.h"
#include "agents/ViewedContext.h"
#include "host/AgentHostIdentity.h"
#include "host/HostAppearance.h"
#include "host/HostTypography.h"
#include "model/AgentIdentity.h"
#include "model/AppStrings.h"
#include "model/ChangePublisher.h"
#include "model/InterfaceLanguage.h"
#include "model/MeterServices.h"
#include "model/Published.h"
#include "model/UsageDayKind.h"
#include "store/DayCalendar.h"
#include "store/UsageSnapshot.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class AgentAdapters;
class ClaudeDesktopTracker;
class HostFontReader;
class UsageStore;
class ViewedThreadTracker;

// The one observed model of the application: what the panel and the menu show, the settings, and
// the work that keeps them current on the model's own queues. Published fields and every operation
// belong to the main thread; background work holds the model weakly and posts its results back.
class MeterModel final : public std::enable_shared_from_this<MeterModel>
{
public:
    static constexpr double defaultBackgroundOpacity = 0.9;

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
    std::function<void()> onQuit;

    const std::filesystem::path root;
    const std::filesystem::path database;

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
    void toggleVisibility();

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
    static constexpr std::string_view codexBundle = "com.openai.codex";
    static constexpr std::string_view claudeDesktopBundle = "com.anthropic.claudefordesktop";

    MeterServices services;
    DayCalendar calendar;

    bool readingAppearance = false;
    bool running = false;
    bool trackingView = false;
    bool displayPending = false;
    bool forceDisplayPending = false;
    // The last pass could not open the writable cache.
    bool cacheUnopened = false;
    // The cache was opened anew after its file was replaced, which the next status says.
    bool cacheStartedOver = false;
    // Uptime before which no pass starts, and the wait that led to it.
    double retryAt = 0;
    double retryDelay = 0;
    static constexpr double firstRetryDelay = 4;
    static constexpr double longestRetryDelay = 64;

    // Each object below is used only on the queue named beside it; the queues are made first and
    // go last, so nothing confined to them outlives them.
    std::unique_ptr<SerialQueue> appearanceQueue;
    std::unique_ptr<SerialQueue> queue;
    std::unique_ptr<SerialQueue> viewQueue;
    // appearanceQueue
    std::unique_ptr<HostFontReader> hostFontReader;
    // queue
    std::unique_ptr<AgentAdapters> adapters;
    std::unique_ptr<UsageStore> store;
    // viewQueue
    std::unique_ptr<UsageStore> reader;
    std::unique_ptr<ViewedThreadTracker> tracker;
    std::unique_ptr<ClaudeDesktopTracker> claudeTracker;
    // What the last snapshot was asked, with the cache's data version then: while the cache has taken
    // no commit since, the same question has the same answer and is not asked again.
    struct SnapshotQuery
    {
        std::pair<std::int64_t, std::int64_t> cache;
        AgentSource source = AgentSource::codex;
        std::optional<std::string> project;
        std::optional<ViewedContext> context;
        double day = 0;
        double peakDay = 0;

        bool operator==(const SnapshotQuery&) const = default;
    };
    std::optional<SnapshotQuery> lastQuery;
    std::optional<UsageSnapshot> lastSnapshot;
    // The agent's sessions as last listed, and the cache's stamp then; viewQueue.
    struct ListedSessions
    {
        std::pair<std::int64_t, std::int64_t> cache;
        AgentSource source = AgentSource::codex;
        std::vector<AgentSession> sessions;
    };
    std::optional<ListedSessions> viewedSessions;
    // queue: the cache's stamp when every source's sessions were last listed after a pass.
    std::optional<std::pair<std::int64_t, std::int64_t>> sessionsListedAt;

    // Claude Code in the Claude desktop app, which is followed before it is recognised.
    bool meteringClaudeDesktop() const;
    void callChange() const;
    void callAppearanceChange() const;

    // Cache refresh internals
    struct RefreshResult;
    // Runs on `queue`; gives the step that publishes the outcome on the main thread.
    std::function<void(MeterModel&)> refreshPass();
    void requestForcedFollow();
    void refreshSucceeded(const RefreshResult& result);
    void refreshFailed(const std::string& description, bool full);
    // The cache was replaced under the store, which is gone; the next pass opens the path anew.
    void cacheLetGo();
    // Runs on `viewQueue`'s turn: the read-only store lets go of its file.
    void dropReader();
    // The readers of every agent but Codex, with nothing read yet.
    std::unique_ptr<AgentAdapters> makeAdapters() const;
    // On `viewQueue`: the read-only store closes, and what was remembered of its answers goes with it.
    void closeReader();
    // After a pass: a cache without room is tried again later and later, else at the next tick.
    void backOff(bool full);
    // A settings write failed since the last one that succeeded.
    bool settingsUnsaved() const;

    // Following internals
    struct FollowRequest;
    struct FollowResult;
    FollowRequest followRequest(bool force) const;
    // Runs on `viewQueue`.
    FollowResult followContext(const FollowRequest& request);
    const std::vector<AgentSession>& sessionsOf(AgentSource source, const std::pair<std::int64_t, std::int64_t>& cache);
    std::optional<ViewedContext> viewedContext(const FollowRequest& request, const std::vector<AgentSession>& sessions);
    // Whether the Claude desktop process shows one main window; palettes and small panels do not count.
    bool showsSingleWindow(std::int32_t processID) const;
    void followApply(const FollowRequest& request, const FollowResult& result);

    // Attachment internals
    // Where the project chosen for a source is kept: "project" for Codex, "project." + raw value else.
    static std::string projectKey(AgentSource source);
    void useAgent(const AgentIdentity& identity);
    void switchAgent(const AgentIdentity& identity);
    void attachClaudeDesktop(const AgentHostIdentity& host, const std::optional<AgentHostIdentity>& previous);
    void attachUnrecognised(const AgentHostIdentity& host, const std::optional<AgentHostIdentity>& previous,
                            bool formerRecognition);
    void attachRecognised(const AgentHostIdentity& host, AgentSource source,
                          const std::optional<AgentHostIdentity>& previous, bool formerRecognition);

    // Appearance internals
    struct AppearanceRead;
    // The bound host's, else the agent's.
    std::string appearanceBundle() const;
    // Runs on `appearanceQueue`.
    void readAppearance(AppearanceRead& read);
    void applyAppearance(const AppearanceRead& read);
    void setHostTypography(const HostTypography& typography);
};

} // namespace orvane
