#pragma once

#include "agents/ViewedContext.h"
#include "base/FileTail.h"
#include "platform/FileWatch.h"
#include "platform/SerialQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

// Tells which thread the Codex desktop app shows, from the sidebar route lines of its logs, and
// describes it from the app's databases and global state in the Codex home. Confined to one serial
// queue, which is also the queue its file watches deliver on.
class ViewedThreadTracker final
{
public:
    // Seconds on a clock that only has to move forward: it measures the discovery and context
    // intervals and nothing else, so a change of the wall clock cannot freeze them.
    using Clock = std::function<double()>;
    static double steadyClock();

    // Watches are installed only when both the queue and the watch service are given.
    ViewedThreadTracker(std::filesystem::path root, std::filesystem::path logRoot, SerialQueue* watchQueue = nullptr,
                        FileWatch* fileWatch = nullptr, Clock clock = steadyClock);
    ~ViewedThreadTracker();

    ViewedThreadTracker(const ViewedThreadTracker&) = delete;
    ViewedThreadTracker& operator=(const ViewedThreadTracker&) = delete;

    // Brings the log state up to date for the host process and describes the viewed thread; none
    // when no thread is viewed. forceContext skips the one-second context cache.
    std::optional<ViewedContext> update(std::int32_t processID, std::optional<double> launchedAt, bool forceContext);

    // None: no thread, or the new-thread page.
    std::optional<std::string> threadID;
    // Called on the watch queue when the viewed thread may have changed.
    std::function<void()> onSelectionChange;

private:
    static constexpr double distantPast = -std::numeric_limits<double>::infinity();

    const std::filesystem::path root;
    const std::filesystem::path logRoot;
    std::int32_t pid = 0;
    FileTail tail;
    std::unordered_map<std::string, FileTail::Mark> offsets;
    std::string lastTimestamp;
    std::vector<std::filesystem::path> knownLogs;
    double discoveredAt = distantPast;
    SerialQueue* watchQueue;
    FileWatch* fileWatch;
    std::map<std::string, std::unique_ptr<FileWatch::Watch>> watches;
    std::optional<ViewedContext> cachedContext;
    double contextUpdatedAt = distantPast;
    std::string globalStamp;
    std::map<std::string, std::map<std::string, std::string>> assignments;
    std::map<std::string, std::string> projectNames;
    std::map<std::string, std::vector<std::string>> projectMembers;
    Clock clock;

    // Logs (ViewedThreadTracker.cpp)
    void startOver(std::int32_t processID);
    void discoverLogs();
    void readLog(const std::filesystem::path& file);
    void consumeActivityLine(std::string_view line);

    // Thread details (ViewedThreadTrackerDetails.cpp)
    ViewedContext threadDetails(const std::string& thread, std::optional<double> launchedAt);
    void applyAssignment(const std::string& thread, ViewedContext& context) const;
    void refreshProjectCatalog();

    // Watches (ViewedThreadTrackerWatches.cpp)
    void installWatches();
    void watch(const std::filesystem::path& path, bool directory);
    void pathChanged(const std::string& path, bool directory, FileWatch::Events events);
};

} // namespace orvane
