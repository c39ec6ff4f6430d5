#include "host/ViewedThreadTracker.h"

#include "agents/UuidText.h"
#include "base/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

namespace orvane {
namespace {

// Every line that can change the route holds this; the rest of a log is skipped unparsed.
// Far longer than any line the app writes; what exceeds it is not a log line.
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
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(file, error);
    if (error) {
        return;
    }
    const auto saved = offsets.find(file.native());
    std::uint64_t start = saved == offsets.end() ? 0 : saved->second;
    if (size < start) {
        start = 0; // rotated or truncated in place
    }
    if (start >= size) {
        return;
    }
    const FileDescriptor descriptor(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.valid()) {
        return;
    }
    const std::uint64_t consumed = readLines(descriptor.get(), start);
    // Stored even when nothing was consumed, so a shrunken file is remembered as read from 0.
    offsets[file.native()] = start + consumed;
}

// Reads from start to the end of the file in chunks and hands every complete line on; returns the
// bytes consumed. An unfinished last line is left for the next read, unless it has grown past any
// real log line: then it is dropped up to its end, so a log without line breaks cannot fill memory.
std::uint64_t ViewedThreadTracker::readLines(int descriptor, std::uint64_t start)
{
    std::vector<char> chunk(1 << 16);
    std::string pending;
    bool skipping = false;
    std::uint64_t consumed = 0;
    auto position = static_cast<off_t>(start);
    while (true) {
        const ssize_t got = pread(descriptor, chunk.data(), chunk.size(), position);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return consumed;
        }
        position += got;
        std::string_view fresh(chunk.data(), static_cast<std::size_t>(got));
        if (skipping) {
            const auto end = fresh.find('\n');
            consumed += end == std::string_view::npos ? fresh.size() : end + 1;
            if (end == std::string_view::npos) {
                continue;
            }
            skipping = false;
            fresh.remove_prefix(end + 1);
        }
        pending.append(fresh);
        const auto last = pending.rfind('\n');
        if (last == std::string::npos) {
            if (pending.size() > maximumLogLine) {
                consumed += pending.size();
                pending.clear();
                skipping = true;
            }
            continue;
        }
        for (const auto line : pieces(std::string_view(pending).substr(0, last), '\n')) {
            if (line.find(shortMarker) != std::string_view::npos) {
                consumeActivityLine(line);
            }
        }
        consumed += last + 1;
        pending.erase(0, last + 1);
    }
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
