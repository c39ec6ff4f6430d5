#include "base/DirectoryWalk.h"

#include "base/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvane {
namespace {

// Folders kept open for the status of their entries; beyond this many the statuses are looked at
// before the walk goes on, so that a tree of many folders never holds many descriptors.
constexpr std::size_t mostOpenFolders = 64;
// Statuses a thread is started for: fewer cost more in starting it than they save.
constexpr std::size_t statusesPerThread = 256;
constexpr std::size_t mostThreads = 4;

struct FolderCloser
{
    void operator()(DIR* folder) const { closedir(folder); }
};

int openFolder(int at, const char* name, int flags)
{
    int descriptor = -1;
    do {
        descriptor = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// A folder itself, not a link to one.
bool isFolder(int folder, const dirent& item)
{
    if (item.d_type != DT_UNKNOWN) {
        return item.d_type == DT_DIR;
    }
    // Some file systems do not give the type in the listing.
    struct stat info
    {
    };
    return fstatat(folder, item.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// One search: the listing of the folders and, in batches, the statuses of what it found.
class Search
{
public:
    Search(const DirectoryWalk::Take& take, std::vector<DirectoryWalk::Found>& found,
           std::vector<DirectoryWalk::Unlisted>* unlisted)
        : take(take)
        , found(found)
        , unlisted(unlisted)
    {
    }

    // Takes the descriptor over. `path` is the folder's path on entry and may hold anything after.
    void list(int folder, std::string& path);
    // Looks at the status of everything found so far and closes the folders it was found in.
    void look();

private:
    struct Waiting
    {
        int folder;
        std::size_t found;
        std::size_t nameAt;
    };

    const DirectoryWalk::Take& take;
    std::vector<DirectoryWalk::Found>& found;
    std::vector<DirectoryWalk::Unlisted>* const unlisted;
    // Folders listed to their end whose entries may still wait for their status. A folder being
    // listed holds its own descriptor until its end: looking at statuses on the way closes none of
    // those.
    std::vector<FileDescriptor> listed;
    std::vector<Waiting> waiting;

    void lookAt(const Waiting& entry);
    void unlistable(const std::string& path, int error) const;
};

void Search::list(int folder, std::string& path)
{
    // The listing's own descriptor goes with it; a copy stays for the statuses.
    FileDescriptor kept(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    const std::unique_ptr<DIR, FolderCloser> listing(fdopendir(folder));
    if (!listing) {
        unlistable(path, errno);
        close(folder);
        return;
    }
    const std::string folderPath = unlisted != nullptr ? path : std::string();
    std::size_t base = path.size();
    if (base > 0 && path.back() != '/') {
        path += '/';
        ++base;
    }
    for (;;) {
        // A null entry ends the listing; errno tells the end from a failure.
        errno = 0;
        const dirent* item = readdir(listing.get());
        if (item == nullptr) {
            if (errno != 0) {
                unlistable(folderPath, errno);
            }
            break;
        }
        const std::string_view name(item->d_name);
        if (name.starts_with('.')) {
            continue;
        }
        path.resize(base);
        path += name;
        if (take(name)) {
            const Waiting entry {kept.valid() ? kept.get() : folder, found.size(), base};
            found.push_back({path, std::nullopt});
            // Without a descriptor to keep, the status is looked at while the listing still has one.
            if (kept.valid()) {
                waiting.push_back(entry);
            } else {
                lookAt(entry);
            }
        }
        if (!isFolder(folder, *item)) {
            continue;
        }
        if (listed.size() >= mostOpenFolders) {
            look();
        }
        // Not through a link: the search stays inside the tree it was given.
        if (const int inner = openFolder(folder, item->d_name, O_NOFOLLOW); inner >= 0) {
            list(inner, path);
        } else {
            unlistable(path, errno);
        }
    }
    if (kept.valid()) {
        listed.push_back(std::move(kept));
    }
}

void Search::unlistable(const std::string& path, int error) const
{
    if (unlisted != nullptr) {
        unlisted->push_back({path, {error, std::generic_category()}});
    }
}

void Search::lookAt(const Waiting& entry)
{
    DirectoryWalk::Found& item = found[entry.found];
    struct stat info
    {
    };
    if (fstatat(entry.folder, item.path.c_str() + entry.nameAt, &info, 0) == 0) {
        item.status = info;
    }
}

// The runs of statuses of one look, shared with the helpers: a helper may start late on a busy
// machine, after every run was taken, and then finds nothing to do in what it still holds.
struct StatusRuns
{
    std::function<void(std::size_t)> lookAtRun;
    std::size_t runs = 0;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t done = 0;

    // Takes runs until none is left.
    void work()
    {
        for (std::size_t run = next++; run < runs; run = next++) {
            lookAtRun(run);
            const std::lock_guard lock(mutex);
            if (++done == runs) {
                allDone.notify_all();
            }
        }
    }
};

void Search::look()
{
    // Taken a run at a time, so that the threads seldom meet on the counter.
    constexpr std::size_t run = 32;
    const auto shared = std::make_shared<StatusRuns>();
    shared->runs = (waiting.size() + run - 1) / run;
    shared->lookAtRun = [this](std::size_t index) {
        for (std::size_t item = index * run; item < std::min((index + 1) * run, waiting.size()); ++item) {
            lookAt(waiting[item]);
        }
    };
    const std::size_t cores = std::max<unsigned>(std::thread::hardware_concurrency(), 1);
    const std::size_t threads
        = std::clamp<std::size_t>(waiting.size() / statusesPerThread, 1, std::min(cores, mostThreads));
    // This thread waits for the runs the helpers took, never for a helper to start; a helper that
    // cannot be had leaves its share to the others.
    try {
        for (std::size_t thread = 1; thread < threads; ++thread) {
            std::thread([shared] { shared->work(); }).detach();
        }
    } catch (const std::system_error&) {
    }
    shared->work();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->done == shared->runs; });
    lock.unlock();
    waiting.clear();
    listed.clear();
}

} // namespace

std::error_code DirectoryWalk::find(const std::filesystem::path& root, const Take& take, std::vector<Found>& found,
                                    std::vector<Unlisted>* unlisted)
{
    const int folder = openFolder(AT_FDCWD, root.c_str(), 0);
    if (folder < 0) {
        return {errno, std::generic_category()};
    }
    std::string path = root.native();
    Search search(take, found, unlisted);
    search.list(folder, path);
    search.look();
    return {};
}

} // namespace orvane
