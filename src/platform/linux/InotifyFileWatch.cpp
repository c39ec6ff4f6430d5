/*
 * Turns inotify events into handler calls on each subscriber's queue. One Engine owns the inotify
 * descriptor, a wake descriptor and a reader thread; add and remove change the subscriber table
 * under a mutex that dispatch also holds while it translates, merges and posts events. Each Handle
 * shares ownership of the Engine, so a watch goes on after the InotifyFileWatch that made it is
 * gone. The Engine ends with its last owner, and its destructor joins the reader before the
 * members the thread uses are destroyed.
 */
#include "platform/linux/InotifyFileWatch.h"

#include "base/FileDescriptor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvane {
namespace {

// A folder's own writes never come through inotify, and child writes are left out on purpose:
// only entries coming and going count as a change of the folder.
constexpr std::uint32_t entryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// IN_ATTRIB is asked for because an unlink shows up first as a changed link count. IN_MASK_ADD
// widens the mask of an inode that is already watched instead of replacing it.
constexpr std::uint32_t fileMask = IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_MASK_ADD;
// IN_ONLYDIR makes the kernel refuse the path if it stopped being a folder after add checked it.
constexpr std::uint32_t folderMask
    = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | entryChanges | IN_ONLYDIR | IN_MASK_ADD;

struct Subscription
{
    std::filesystem::path path;
    // Not owned: the queue must outlive the watch's Handle.
    SerialQueue* queue = nullptr;
    FileWatch::Handler handler;
    int descriptor = -1;
    // Device and inode together identify the watched file, so another file put under the same path
    // is not mistaken for it.
    dev_t device = 0;
    ino_t inode = 0;
    // The size last seen, the baseline for telling growth. Once subscribed, dispatch alone updates
    // it, under the engine's mutex.
    off_t size = 0;
    // After a rename the path names something else; its checks would mislead.
    bool renamed = false;
    // Atomic because the Handle clears it on its owner's thread while deliveries read it on the
    // queue.
    std::atomic<bool> active {true};

    // Whether the path still names the watched file, and its size when it does.
    std::optional<off_t> currentSize() const
    {
        struct stat info
        {
        };
        if (renamed || stat(path.c_str(), &info) != 0 || info.st_dev != device || info.st_ino != inode) {
            return std::nullopt;
        }
        return info.st_size;
    }
};

} // namespace

class InotifyFileWatch::Engine
{
public:
    class Handle final : public FileWatch::Watch
    {
    public:
        Handle(std::shared_ptr<Engine> engine, std::shared_ptr<Subscription> subscription)
            : engine(std::move(engine))
            , subscription(std::move(subscription))
        {
        }
        ~Handle() override
        {
            // Cleared before the removal, so deliveries already waiting in the queue are dropped
            // when they run. A handler that is running at this moment is not waited for.
            subscription->active = false;
            engine->remove(*subscription);
        }

    private:
        std::shared_ptr<Engine> engine;
        std::shared_ptr<Subscription> subscription;
    };

    Engine()
        : notify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        // The thread starts only when both descriptors opened; otherwise reader stays unjoinable
        // and add turns down every request.
        if (notify.valid() && wake.valid()) {
            reader = std::thread([this] { run(); });
        }
    }

    ~Engine()
    {
        if (reader.joinable()) {
            const std::uint64_t one = 1;
            // An eventfd takes exactly eight bytes. The reader does not read them back, so the
            // descriptor stays readable until poll sees it, even if the thread was busy in
            // dispatch.
            [[maybe_unused]] const auto written = write(wake.get(), &one, sizeof one);
            reader.join();
        }
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::shared_ptr<Subscription> add(const std::filesystem::path& path, bool directory, SerialQueue& queue,
                                      Handler handler)
    {
        struct stat info
        {
        };
        // A missing path or one of the wrong kind is refused here, before the kernel is asked for
        // a watch.
        if (!reader.joinable() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) != directory) {
            return nullptr;
        }
        const int descriptor = inotify_add_watch(notify.get(), path.c_str(), directory ? folderMask : fileMask);
        if (descriptor < 0) {
            return nullptr;
        }
        // Filled in completely before it enters the table, where the reader can find it.
        auto subscription = std::make_shared<Subscription>();
        subscription->path = path;
        subscription->queue = &queue;
        subscription->handler = std::move(handler);
        subscription->descriptor = descriptor;
        subscription->device = info.st_dev;
        subscription->inode = info.st_ino;
        subscription->size = info.st_size;
        std::lock_guard lock(mutex);
        // inotify returns the same descriptor for the same inode, so a second watch on a file
        // joins the existing list.
        subscribers[descriptor].push_back(subscription);
        return subscription;
    }

    void remove(const Subscription& subscription)
    {
        std::lock_guard lock(mutex);
        const auto found = subscribers.find(subscription.descriptor);
        if (found == subscribers.end()) {
            return; // the kernel dropped the watch already
        }
        auto& list = found->second;
        // Compared by address: two watches may agree in path and descriptor and still be separate
        // subscriptions.
        std::erase_if(list, [&](const auto& entry) { return entry.get() == &subscription; });
        // The same inode reached through two paths shares one kernel watch.
        if (list.empty()) {
            // The kernel answers with an IN_IGNORED event; by then the entry is gone from the
            // table and dispatch skips it.
            inotify_rm_watch(notify.get(), subscription.descriptor);
            subscribers.erase(found);
        }
    }

private:
    FileDescriptor notify;
    FileDescriptor wake;
    std::mutex mutex;
    std::unordered_map<int, std::vector<std::shared_ptr<Subscription>>> subscribers;
    std::thread reader;

    void run()
    {
        // Aligned because dispatch reads the event headers in place.
        alignas(inotify_event) char buffer[16384];
        pollfd descriptors[2] = {{notify.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
        while (true) {
            if (poll(descriptors, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // Checked before inotify, so shutdown does not wait for a backlog of events to be
            // handled.
            if (descriptors[1].revents != 0) {
                return;
            }
            const ssize_t got = read(notify.get(), buffer, sizeof buffer);
            if (got > 0) {
                dispatch(buffer, static_cast<std::size_t>(got));
            } else if (got < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            }
        }
    }

    // One delivery per watch for everything that one read returned, so a burst of writes costs
    // the queue one call.
    void dispatch(const char* buffer, std::size_t length)
    {
        std::lock_guard lock(mutex);
        std::vector<std::pair<std::shared_ptr<Subscription>, Events>> batch;
        // Folds a further event into the subscription's entry by or-ing the flags: a write
        // followed by a rename arrives as one call with both set.
        const auto merge = [&batch](const std::shared_ptr<Subscription>& subscription, Events events) {
            for (auto& [entry, merged] : batch) {
                if (entry == subscription) {
                    merged = {merged.write || events.write, merged.extend || events.extend,
                              merged.rename || events.rename, merged.deleted || events.deleted};
                    return;
                }
            }
            batch.emplace_back(subscription, events);
        };
        for (std::size_t offset = 0; offset + sizeof(inotify_event) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // The len field counts the name with its padding, which keeps the next header aligned:
            // a 16-byte header and "a.txt" padded to 16 bytes advance the offset by 32.
            offset += sizeof(inotify_event) + event->len;
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Events were lost: everyone should look again.
                for (const auto& [descriptor, list] : subscribers) {
                    for (const auto& subscription : list) {
                        merge(subscription, {.write = true});
                    }
                }
                continue;
            }
            // Events still buffered for a watch that was just removed find no entry and are passed
            // over.
            const auto found = subscribers.find(event->wd);
            if (found == subscribers.end()) {
                continue;
            }
            for (const auto& subscription : found->second) {
                // An event without a name concerns the watched object itself; one with a name
                // concerns an entry of a watched folder.
                merge(subscription, translate(*subscription, event->mask, event->len == 0));
            }
            // The kernel has dropped this watch, for example after the file was deleted. Erased
            // only after translation, and remove copes with the missing entry later.
            if ((event->mask & IN_IGNORED) != 0) {
                subscribers.erase(found);
            }
        }
        // Posted under the lock: once a watch is removed, its queue is never touched again.
        for (const auto& entry : batch) {
            const std::shared_ptr<Subscription> subscription = entry.first;
            const Events events = entry.second;
            if (events.any()) {
                subscription->queue->async([subscription, events] {
                    // Checked again on the queue, since the Handle may have been destroyed after
                    // this was posted.
                    if (subscription->active) {
                        subscription->handler(events);
                    }
                });
            }
        }
    }

    static Events translate(Subscription& subscription, std::uint32_t mask, bool self)
    {
        Events events;
        // Other events that carry a child's name, such as a changed attribute, yield nothing.
        if (!self) {
            events.write = (mask & entryChanges) != 0;
            return events;
        }
        if ((mask & IN_MODIFY) != 0) {
            events.write = true;
            if (const auto size = subscription.currentSize()) {
                // From 100 to 140 bytes is a write and an extend; a cut to 20 is a write only, and
                // growth is then measured from 20.
                events.extend = *size > subscription.size;
                subscription.size = *size;
            }
        }
        if ((mask & IN_MOVE_SELF) != 0) {
            events.rename = true;
            subscription.renamed = true;
        }
        // An unlinked file that another process keeps open sends no IN_DELETE_SELF until it is
        // closed; its link count change (IN_ATTRIB) with the path gone tells it sooner.
        const bool unlinked = (mask & IN_ATTRIB) != 0 && !subscription.renamed && !subscription.currentSize();
        events.deleted = (mask & (IN_DELETE_SELF | IN_UNMOUNT)) != 0 || unlinked;
        return events;
    }
};

InotifyFileWatch::InotifyFileWatch()
    : engine(std::make_shared<Engine>())
{
}

InotifyFileWatch::~InotifyFileWatch() = default;

std::unique_ptr<FileWatch::Watch> InotifyFileWatch::watch(const std::filesystem::path& path, bool directory,
                                                          SerialQueue& queue, Handler handler)
{
    auto subscription = engine->add(path, directory, queue, std::move(handler));
    // Null tells the caller that nothing is being watched; no Handle exists that would have to
    // undo anything.
    if (!subscription) {
        return nullptr;
    }
    return std::make_unique<Engine::Handle>(engine, std::move(subscription));
}

} // namespace orvane
