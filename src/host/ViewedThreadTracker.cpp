#include "host/ViewedThreadTracker.h"

#include "agents/UuidText.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace orvane {
namespace {

// Every line that can change the route holds this; the rest of a log is skipped unparsed.
// Far longer than any line the app writes; what exceeds it is not a log line and is skipped.
constexpr std::size_t maximumLogLine = 1 << 20;
constexpr std::string_view shortMarker = "received browser sidebar owner sync";
constexpr std::string_view activityMarker = "IAB_LIFECYCLE received browser sidebar owner sync";
constexpr std::string_view routeKey = "ownerRoutePath=";
constexpr double discoveryInterval = 2.0;
constexpr double contextLifetime = 1.0;

std::string_view untilWhitespace(std::string_view text)
{
    const auto end = std::find_if(text.begin(), text.end(),
                                  [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    return text.substr(0, static_cast<std::size_t>(end - text.begin()));
}

// The text split at the separator, empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            result.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

} // namespace

double ViewedThreadTracker::steadyClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ViewedThreadTracker::ViewedThreadTracker(std::filesystem::path root, std::filesystem::path logRoot,
                                         SerialQueue* watchQueue, FileWatch* fileWatch, Clock clock)
    : root(std::move(root))
    , logRoot(std::move(logRoot))
    , tail(maximumLogLine)
    , watchQueue(watchQueue)
    , fileWatch(fileWatch)
    , clock(std::move(clock))
{
}

ViewedThreadTracker::~ViewedThreadTracker()
{
    // Cancelled here, on the tracker's queue, no handler can run on a tracker that is gone.
    watches.clear();
}

std::optional<ViewedContext> ViewedThreadTracker::update(std::int32_t processID, std::optional<double> launchedAt,
                                                         bool forceContext)
{
    if (processID != pid) {
        startOver(processID);
    }
    if (processID > 0) {
        if (clock() - discoveredAt > discoveryInterval) {
            discoverLogs();
        }
        for (const auto& file : knownLogs) {
            readLog(file);
        }
    }
    if (!threadID) {
        return std::nullopt;
    }
    if (!forceContext && cachedContext && cachedContext->threadID == *threadID
        && clock() - contextUpdatedAt < contextLifetime) {
        return cachedContext;
    }
    cachedContext = threadDetails(*threadID, launchedAt);
    contextUpdatedAt = clock();
    return cachedContext;
}

void ViewedThreadTracker::startOver(std::int32_t processID)
{
    watches.clear();
    pid = processID;
    offsets.clear();
    threadID.reset();
    lastTimestamp.clear();
    knownLogs.clear();
    discoveredAt = distantPast;
    cachedContext.reset();
}

void ViewedThreadTracker::discoverLogs()
{
    namespace fs = std::filesystem;
    knownLogs.clear();
    // The app's main process writes the "t0" logs; helpers and earlier processes have their own.
    const std::string mark = "-" + std::to_string(pid) + "-t0-";
    std::error_code error;
    std::error_code ignored;
    fs::recursive_directory_iterator walk(logRoot, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const auto& entry = *walk;
        const auto name = entry.path().filename().string();
        if (name.starts_with('.')) {
            if (entry.is_directory(ignored)) {
                walk.disable_recursion_pending();
            }
            continue;
        }
        if (entry.path().extension() == ".log" && name.find(mark) != std::string::npos
            && entry.is_regular_file(ignored)) {
            knownLogs.push_back(entry.path());
        }
    }
    std::sort(knownLogs.begin(), knownLogs.end(),
              [](const fs::path& left, const fs::path& right) { return left.native() < right.native(); });
    discoveredAt = clock();
    installWatches();
}

void ViewedThreadTracker::readLog(const std::filesystem::path& file)
{
    const auto saved = offsets.find(file.native());
    if (saved != offsets.end() && FileTail::unchanged(file, saved->second)) {
        return;
    }
    if (tail.open(file)) {
        return;
    }
    if (saved != offsets.end()) {
        tail.resume(saved->second);
    }
    if (tail.offset() < tail.size()) {
        const auto failed = tail.read([this](std::string_view line) {
            if (line.find(shortMarker) != std::string_view::npos) {
                consumeActivityLine(line);
            }
        });
        if (failed) {
            return;
        }
    }
    tail.close();
    // Stored even when nothing was read, so a shrunken or replaced file is remembered as read from 0.
    offsets[file.native()] = tail.mark();
}

void ViewedThreadTracker::consumeActivityLine(std::string_view line)
{
    const auto key = line.find(routeKey);
    if (line.find(activityMarker) == std::string_view::npos || key == std::string_view::npos) {
        return;
    }
    auto route = untilWhitespace(line.substr(key + routeKey.size()));
    if (const auto query = pieces(route, '?'); !query.empty()) {
        route = query.front();
    }
    // The leading stamps compare as plain text; a later log file may repeat lines already applied.
    const auto stamp = untilWhitespace(line);
    if (stamp < lastTimestamp) {
        return;
    }
    const auto parts = pieces(route, '/');
    if (parts.size() >= 2 && parts[0] == "local" && isUuidText(parts[1])) {
        threadID = std::string(parts[1]);
        lastTimestamp = stamp;
    } else if (route == "/" || route == "/new") {
        threadID.reset();
        lastTimestamp = stamp;
    }
}

} // namespace orvane
