#include "model/UsageRefresh.h"

#include "agents/AgentAdapters.h"
#include "store/UsageStore.h"

#include <algorithm>
#include <exception>

namespace orvane {

UsageRefresh::UsageRefresh(WorkerQueue queue, std::filesystem::path root, std::filesystem::path database,
                           const Paths& paths, std::function<double()> uptime, Events events)
    : queue(std::move(queue))
    , root(std::move(root))
    , database(std::move(database))
    , paths(paths)
    , uptime(std::move(uptime))
    , events(std::move(events))
    , adapters(makeAdapters())
{
}

UsageRefresh::~UsageRefresh() = default;

std::unique_ptr<AgentAdapters> UsageRefresh::makeAdapters() const
{
    return std::make_unique<AgentAdapters>(paths, database.parent_path() / "Imports");
}

void UsageRefresh::start()
{
    // A pass that arrives while one runs is dropped: the next timer tick comes soon enough. While the
    // cache cannot be written for want of space, passes wait out the back-off instead: each would read
    // again everything that could not be stored.
    if (running || uptime() < retryAt) {
        return;
    }
    running = true;
    queue.run([this] { return pass(); }, [this](const Outcome& outcome) { finish(outcome); });
}

UsageRefresh::Outcome UsageRefresh::pass()
{
    if (store && store->replaced()) {
        store->abandon();
        store.reset();
        sessionsListedAt.reset();
        // Every agent's files are read into the new cache as at first start.
        adapters = makeAdapters();
        // The new cache is opened by a pass after the reader has let go of the old file too: two
        // connections of one process to the old and the new file would share their companions.
        events.cacheReplaced();
        return std::monostate {};
    }
    try {
        if (!store) {
            store = std::make_unique<UsageStore>(root, database, false);
            queue.post(events.cacheReady);
        }
        store->full = false;
        store->synchronize();
        // New Codex usage shows before the slower reading of the other agents ends.
        queue.post(events.cacheReady);
        const AgentBatch batch = adapters->synchronize();
        store->importAgents(batch);
        // Only a stored batch counts as read; after a failed import the same files are read again.
        adapters->commit();
        Passed result;
        if (const auto cache = store->changeStamp(); cache != sessionsListedAt) {
            sessionsListedAt.reset();
            result.sessions.emplace();
            for (const AgentSource source : AgentSources::allCases) {
                auto sessions = store->agentSessions(source);
                result.sessions->insert(result.sessions->end(), sessions.begin(), sessions.end());
            }
            sessionsListedAt = cache;
        }
        result.warnings = store->warnings;
        result.warnings.insert(result.warnings.end(), batch.warnings.begin(), batch.warnings.end());
        result.fileCount = store->fileCount;
        result.full = store->full;
        return result;
    } catch (const std::exception& error) {
        return Failed {std::string(error.what()), store && store->full, !store};
    }
}

void UsageRefresh::finish(const Outcome& outcome)
{
    if (const auto* passed = std::get_if<Passed>(&outcome)) {
        running = false;
        backOff(passed->full);
        events.passed(*passed);
    } else if (const auto* failed = std::get_if<Failed>(&outcome)) {
        running = false;
        backOff(failed->full);
        events.failed(*failed);
    }
}

void UsageRefresh::cacheLetGo()
{
    running = false;
}

void UsageRefresh::backOff(bool full)
{
    if (!full) {
        retryDelay = 0;
        retryAt = 0;
        return;
    }
    retryDelay = std::clamp(retryDelay * 2, firstRetryDelay, longestRetryDelay);
    retryAt = uptime() + retryDelay;
}

} // namespace orvane
