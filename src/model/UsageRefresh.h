#pragma once

#include "agents/AgentSession.h"
#include "model/WorkerQueue.h"
#include "store/ChangeStamp.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

class AgentAdapters;
class Paths;
class UsageStore;

// The refresh pass: reads the agents' files into the writable cache on its own queue, one pass at
// a time, and waits out a cache that has no room. The store and the readers are used only on the
// queue; everything else belongs to the main thread.
class UsageRefresh final
{
public:
    struct Passed
    {
        // None while the cache is as it was when they were last listed.
        std::optional<std::vector<AgentSession>> sessions;
        std::vector<std::string> warnings;
        std::size_t fileCount = 0;
        // A write failed for want of space.
        bool full = false;
    };
    struct Failed
    {
        std::string description;
        bool full = false;
        // The cache could not be opened.
        bool unopened = false;
    };
    // What the model hears, each on the main queue but where said.
    struct Events
    {
        // After the cache was opened and again after the Codex logs were read: new usage can show.
        std::function<void()> cacheReady;
        std::function<void(const Passed&)> passed;
        std::function<void(const Failed&)> failed;
        // On the refresh queue: the cache file was replaced and the store let go of it. The pass ends
        // with `cacheLetGo()`, once the readers let go of the old file too.
        std::function<void()> cacheReplaced;
    };

    UsageRefresh(WorkerQueue queue, std::filesystem::path root, std::filesystem::path database, const Paths& paths,
                 std::function<double()> uptime, Events events);
    ~UsageRefresh();

    UsageRefresh(const UsageRefresh&) = delete;
    UsageRefresh& operator=(const UsageRefresh&) = delete;

    void start();
    void cacheLetGo();

private:
    // None: the cache was replaced, and the pass goes on until the readers let go.
    using Outcome = std::variant<std::monostate, Passed, Failed>;

    static constexpr double firstRetryDelay = 4;
    static constexpr double longestRetryDelay = 64;

    // Runs on the queue.
    Outcome pass();
    // The readers of every agent but Codex, with nothing read yet.
    std::unique_ptr<AgentAdapters> makeAdapters() const;
    void finish(const Outcome& outcome);
    // After a pass: a cache without room is tried again later and later, else at the next tick.
    void backOff(bool full);

    // Made first and gone last, so nothing confined to it outlives it.
    WorkerQueue queue;
    const std::filesystem::path root;
    const std::filesystem::path database;
    const Paths& paths;
    const std::function<double()> uptime;
    const Events events;

    bool running = false;
    // Uptime before which no pass starts, and the wait that led to it.
    double retryAt = 0;
    double retryDelay = 0;

    // Used only on the queue.
    std::unique_ptr<AgentAdapters> adapters;
    std::unique_ptr<UsageStore> store;
    // The cache's stamp when every source's sessions were last listed after a pass.
    std::optional<ChangeStamp> sessionsListedAt;
};

} // namespace orvane
