/*
 * Makes real changes to files in a temporary folder and checks which of the four event flags
 * (write, extend, rename, deleted) the inotify watch raises for each. A test changes a file on its
 * own thread, the handler runs on the queue's thread and merges the flags into a Collector, and
 * waitFor blocks until the wanted flag is there, then empties the collector for the next step.
 * Tests that receive events declare collector, queue, watcher and watch in that order, so
 * destruction in reverse ends the watch before the objects its handler uses.
 */
#include "platform/linux/InotifyFileWatch.h"

#include "base/FileDescriptor.h"
#include "platform/linux/ThreadSerialQueue.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace orvane {
namespace {

using testing::TemporaryFolder;
using Events = FileWatch::Events;

// Gathers what a watch delivers, on whatever thread that happens.
class Collector
{
public:
    // The returned handler captures this collector by pointer, so the collector must outlive the
    // watch and its queue.
    FileWatch::Handler handler()
    {
        return [this](Events events) {
            std::lock_guard lock(mutex);
            // Flags are added up rather than replaced, because one change may arrive in several
            // deliveries: a write followed by an extend leaves both set.
            merged = {merged.write || events.write, merged.extend || events.extend, merged.rename || events.rename,
                      merged.deleted || events.deleted};
            deliveredOn = std::this_thread::get_id();
            arrived.notify_all();
        };
    }
    // Everything delivered since the last call, once it holds what the test waits for.
    Events waitFor(const std::function<bool(const Events&)>& done)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping, so events that came before the call count too.
        // After five seconds the flags are returned as they are, and the caller's expectation
        // fails instead of hanging.
        arrived.wait_for(lock, std::chrono::seconds(5), [&] { return done(merged); });
        // Taking and clearing happen under one lock, so an event that arrives between two waits is
        // kept for the second.
        return std::exchange(merged, Events {});
    }
    std::thread::id thread()
    {
        std::lock_guard lock(mutex);
        return deliveredOn;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    Events merged;
    std::thread::id deliveredOn;
};

void append(const std::filesystem::path& file, const std::string& text)
{
    // Append mode makes the file grow, and the stream's destructor flushes it, so the text is in
    // the file on return.
    std::ofstream stream(file, std::ios::binary | std::ios::app);
    stream << text;
}

TEST(InotifyFileWatchTest, ReportsWritesGrowthRenameAndDeleteOfAFile)
{
    TemporaryFolder folder;
    const auto file = folder.write("main.log", "hello\n");
    Collector collector;
    ThreadSerialQueue queue("orvane.browsing", SerialQueue::Priority::userInitiated);
    InotifyFileWatch files;
    auto watch = files.watch(file, false, queue, collector.handler());
    ASSERT_TRUE(watch);

    {
        const FileDescriptor descriptor(open(file.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(descriptor.valid());
        // Five of the six bytes are overwritten in place. The size stays at 6, so the exact
        // comparison below demands write without extend.
        ASSERT_EQ(pwrite(descriptor.get(), "HELLO", 5, 0), 5);
    }
    EXPECT_EQ(collector.waitFor([](const Events& events) { return events.write; }), Events {.write = true});
    EXPECT_NE(collector.thread(), std::this_thread::get_id());

    // The file grows from 6 to 11 bytes, which counts as a write as well as an extension.
    append(file, "more\n");
    EXPECT_EQ(collector.waitFor([](const Events& events) { return events.extend; }),
              (Events {.write = true, .extend = true}));

    std::filesystem::rename(file, folder / "main.log.1");
    EXPECT_TRUE(collector.waitFor([](const Events& events) { return events.rename; }).rename);

    // The file is removed under its new name, so this passes only if the watch follows the file
    // and not the path it was given.
    std::filesystem::remove(folder / "main.log.1");
    EXPECT_TRUE(collector.waitFor([](const Events& events) { return events.deleted; }).deleted);
}

TEST(InotifyFileWatchTest, ReportsTheUnlinkOfAFileThatIsStillOpen)
{
    TemporaryFolder folder;
    const auto file = folder.write("main.log", "hello\n");
    Collector collector;
    ThreadSerialQueue queue("orvane.browsing", SerialQueue::Priority::userInitiated);
    InotifyFileWatch files;
    auto watch = files.watch(file, false, queue, collector.handler());
    ASSERT_TRUE(watch);
    // While a descriptor is open the inode lives on, and inotify holds back its delete-self event
    // until the last close. The watch has to notice the lost link itself.
    const FileDescriptor writer(open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)); // as the app keeps its log open
    std::filesystem::remove(file);
    EXPECT_TRUE(collector.waitFor([](const Events& events) { return events.deleted; }).deleted);
}

TEST(InotifyFileWatchTest, AFolderReportsEntriesComingAndGoingButNotTheirWrites)
{
    TemporaryFolder folder;
    const auto logs = folder / "logs";
    const auto existing = folder.write("logs/old.log", "x\n");
    Collector folderEvents;
    Collector fileEvents;
    ThreadSerialQueue queue("orvane.browsing", SerialQueue::Priority::userInitiated);
    InotifyFileWatch files;
    auto folderWatch = files.watch(logs, true, queue, folderEvents.handler());
    auto fileWatch = files.watch(existing, false, queue, fileEvents.handler());
    ASSERT_TRUE(folderWatch && fileWatch);

    append(existing, "y\n");
    // The result is not needed. The wait lets the append reach the file's watch before the folder
    // gets a new entry.
    fileEvents.waitFor([](const Events& events) { return events.extend; });
    folder.write("logs/new.log", "z\n");
    EXPECT_EQ(folderEvents.waitFor([](const Events& events) { return events.write; }), Events {.write = true})
        << "the append to old.log came first and was not reported on the folder";

    std::filesystem::rename(logs, folder / "logs.old");
    EXPECT_TRUE(folderEvents.waitFor([](const Events& events) { return events.rename; }).rename);
}

TEST(InotifyFileWatchTest, ACancelledWatchStaysQuiet)
{
    TemporaryFolder folder;
    const auto first = folder.write("first.log", "");
    const auto second = folder.write("second.log", "");
    Collector cancelled;
    Collector kept;
    ThreadSerialQueue queue("orvane.browsing", SerialQueue::Priority::userInitiated);
    InotifyFileWatch files;
    auto firstWatch = files.watch(first, false, queue, cancelled.handler());
    auto secondWatch = files.watch(second, false, queue, kept.handler());
    // Dropping the handle ends the watch, and it happens before either file is touched.
    firstWatch.reset();
    append(first, "ignored\n");
    append(second, "seen\n");
    // Events arrive in order, so once the later one is here the earlier one would have been too.
    EXPECT_TRUE(kept.waitFor([](const Events& events) { return events.write; }).write);
    // The condition is true at once, so this does not wait but takes whatever has been collected
    // so far.
    EXPECT_EQ(cancelled.waitFor([](const Events&) { return true; }), Events {});
}

TEST(InotifyFileWatchTest, RefusesWhatCannotBeWatched)
{
    TemporaryFolder folder;
    const auto file = folder.write("main.log", "");
    ThreadSerialQueue queue("orvane.browsing", SerialQueue::Priority::userInitiated);
    InotifyFileWatch files;
    // A refusal is an empty result, not an exception. The flag and the kind of path must agree in
    // both directions.
    EXPECT_FALSE(files.watch(folder / "missing.log", false, queue, [](Events) {}));
    EXPECT_FALSE(files.watch(file, true, queue, [](Events) {})) << "a file is not a folder";
    EXPECT_FALSE(files.watch(folder.path(), false, queue, [](Events) {})) << "a folder is not a file";
}

TEST(InotifyFileWatchTest, ItsDescriptorsCloseOnExec)
{
    InotifyFileWatch files;
    int inotifyDescriptors = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a descriptor that closes during the loop gives an empty target,
        // which matches neither name, instead of throwing.
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error).native();
        if (target == "anon_inode:inotify" || target == "anon_inode:[eventfd]") {
            const int descriptor = std::stoi(entry.path().filename().native());
            EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << target;
            // Event descriptors are checked as well, but only inotify ones are counted.
            inotifyDescriptors += target == "anon_inode:inotify" ? 1 : 0;
        }
    }
    // Without this the test would pass when the loop found nothing to check.
    EXPECT_GE(inotifyDescriptors, 1);
}

} // namespace
} // namespace orvane
