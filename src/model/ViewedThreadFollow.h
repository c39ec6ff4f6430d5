#pragma once

#include "agents/AgentSession.h"
#include "agents/ViewedContext.h"
#include "host/AgentHostIdentity.h"
#include "model/AgentIdentity.h"
#include "model/WorkerQueue.h"
#include "store/ChangeStamp.h"
#include "store/DayCalendar.h"
#include "store/UsageSnapshot.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

class Accessibility;
class ClaudeDesktopTracker;
class FileWatch;
class Paths;
class UsageStore;
class ViewedThreadTracker;
class Workspace;

// Following the viewed thread: on its own queue, finds what the host shows and asks the read-only
// cache for its snapshot, one run at a time. The reader and the trackers are used only on the queue;
// the run's bookkeeping belongs to the main thread.
class ViewedThreadFollow final
{
public:
    // Everything a run needs, taken on the main thread when it starts.
    struct Request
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
    struct Result
    {
        std::optional<UsageSnapshot> snapshot;
        // Shared with the follow's own list while the cache is unchanged: a run hands no copy around.
        std::shared_ptr<const std::vector<AgentSession>> sessions;
        bool claudeFound = false;
    };
    // What the run needs of the desktop, on the queue.
    struct Desktop
    {
        const Paths& paths;
        const Accessibility& accessibility;
        const Workspace& workspace;
        FileWatch* fileWatch = nullptr;
        std::function<double()> uptime;
    };
    // What the model hears, on the main queue.
    struct Events
    {
        std::function<void(const Request&, const Result&)> followed;
        // The reader let go of the cache's file.
        std::function<void()> cacheLetGo;
    };

    // `codexLogs`: where the Codex app logs which thread it shows.
    ViewedThreadFollow(WorkerQueue queue, std::filesystem::path root, std::filesystem::path database,
                       const std::filesystem::path& codexLogs, DayCalendar calendar, Desktop desktop, Events events);
    ~ViewedThreadFollow();

    ViewedThreadFollow(const ViewedThreadFollow&) = delete;
    ViewedThreadFollow& operator=(const ViewedThreadFollow&) = delete;

    // Called on the queue when the Codex app's selection changed.
    void onSelectionChange(std::function<void()> changed);

    // Whether a run may start; during a run the request waits as one re-run, forced when any waiting
    // request was.
    bool admit(bool force);
    void start(Request request);
    // After a run: the re-run that waited, and whether it is forced.
    std::optional<bool> takeRerun();

    // From any thread: the reader lets go of its file on the queue's turn.
    void dropReader();

private:
    // Runs on the queue.
    Result followContext(const Request& request);
    std::optional<ViewedContext> viewedContext(const Request& request, const std::vector<AgentSession>& sessions);
    std::shared_ptr<const std::vector<AgentSession>> sessionsOf(AgentSource source, const ChangeStamp& cache);
    // The reader closes, and what was remembered of its answers goes with it.
    void closeReader();

    // Made first and gone last, so nothing confined to it outlives it.
    WorkerQueue queue;
    const std::filesystem::path root;
    const std::filesystem::path database;
    const DayCalendar calendar;
    const Desktop desktop;
    const Events events;

    bool running = false;
    bool rerunPending = false;
    bool forceRerun = false;

    // Used only on the queue.
    std::unique_ptr<UsageStore> reader;
    std::unique_ptr<ViewedThreadTracker> tracker;
    std::unique_ptr<ClaudeDesktopTracker> claudeTracker;
    // What the last snapshot was asked, with the cache's data version then: while the cache has taken
    // no commit since, the same question has the same answer and is not asked again.
    struct SnapshotQuery
    {
        ChangeStamp cache;
        AgentSource source = AgentSource::codex;
        std::optional<std::string> project;
        std::optional<ViewedContext> context;
        double day = 0;
        double peakDay = 0;

        bool operator==(const SnapshotQuery&) const = default;
    };
    std::optional<SnapshotQuery> lastQuery;
    std::optional<UsageSnapshot> lastSnapshot;
    // The agent's sessions as last listed, and the cache's stamp then.
    struct ListedSessions
    {
        ChangeStamp cache;
        AgentSource source = AgentSource::codex;
        std::shared_ptr<const std::vector<AgentSession>> sessions;
    };
    std::optional<ListedSessions> viewedSessions;
};

} // namespace orvane
