#include "host/ViewedThreadTracker.h"

#include <algorithm>

namespace orvane {

// The logs themselves, and the folders where a new log or a new log folder would appear.
void ViewedThreadTracker::installWatches()
{
    if (watchQueue == nullptr || fileWatch == nullptr) {
        return;
    }
    std::vector<std::filesystem::path> folders;
    const auto addFolder = [&folders](const std::filesystem::path& folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    };
    for (const auto& file : knownLogs) {
        watch(file, false);
        addFolder(file.parent_path());
        addFolder(file.parent_path().parent_path());
    }
    addFolder(logRoot);
    for (const auto& folder : folders) {
        watch(folder, true);
    }
}

void ViewedThreadTracker::watch(const std::filesystem::path& path, bool directory)
{
    const auto key = path.native();
    if (watches.contains(key)) {
        return;
    }
    // The tracker cancels its watches on its own queue before it goes, so no handler outlives it.
    auto handle = fileWatch->watch(path, directory, *watchQueue, [this, key, directory](FileWatch::Events events) {
        pathChanged(key, directory, events);
    });
    if (handle) {
        watches.emplace(key, std::move(handle));
    }
}

void ViewedThreadTracker::pathChanged(const std::string& path, bool directory, FileWatch::Events events)
{
    const auto found = watches.find(path);
    if (found == watches.end()) {
        return;
    }
    if (!directory && !events.moved()) {
        const auto before = threadID;
        readLog(path);
        if (threadID != before && onSelectionChange) {
            onSelectionChange();
        }
        return;
    }
    discoveredAt = distantPast;
    if (events.moved()) {
        offsets.erase(path);
        watches.erase(found);
    }
    if (onSelectionChange) {
        onSelectionChange();
    }
}

} // namespace orvane
