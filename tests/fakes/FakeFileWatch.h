/*
 * Keeps a table from path to current watch and turns a hand-fired event into work on that watch's
 * queue. The table entry and the returned watch object share one handler, and destroying the
 * object removes the entry. A watch refers back to the object that made it, which therefore has to
 * outlive it.
 */
#pragma once

#include "platform/FileWatch.h"

#include <map>
#include <set>
#include <string>

namespace orvane::testing {

// Watches that never see the disk: the test fires their events by hand, and they are delivered on
// the watch's queue like real ones.
class FakeFileWatch final : public FileWatch
{
public:
    struct Entry
    {
        bool directory = false;
        SerialQueue* queue = nullptr;
        std::shared_ptr<Handler> handler;
    };

    std::unique_ptr<Watch> watch(const std::filesystem::path& path, bool directory, SerialQueue& queue,
                                 Handler handler) override
    {
        if (unwatchable.contains(path.string())) {
            return nullptr;
        }
        const auto entry = std::make_shared<Handler>(std::move(handler));
        // Watching a path again replaces its entry, so later events go to the newest watch only.
        active[path.string()] = {directory, &queue, entry};
        return std::make_unique<FakeWatch>(*this, path.string(), entry);
    }

    // Posts the events to the watch of the path; false when nothing watches it.
    bool fire(const std::string& path, Events events)
    {
        const auto found = active.find(path);
        if (found == active.end()) {
            return false;
        }
        // Held weakly by the queued work: when the watch is destroyed before the queue runs, the
        // lock fails and the event is dropped.
        std::weak_ptr<Handler> handler = found->second.handler;
        found->second.queue->async([handler, events] {
            if (const auto alive = handler.lock()) {
                (*alive)(events);
            }
        });
        return true;
    }

    bool watching(const std::string& path, bool directory) const
    {
        const auto found = active.find(path);
        return found != active.end() && found->second.directory == directory;
    }

    std::map<std::string, Entry> active;
    std::set<std::string> unwatchable;

private:
    class FakeWatch final : public Watch
    {
    public:
        FakeWatch(FakeFileWatch& owner, std::string path, std::shared_ptr<Handler> handler)
            : owner(owner)
            , path(std::move(path))
            , handler(std::move(handler))
        {
        }
        ~FakeWatch() override
        {
            const auto found = owner.active.find(path);
            // The path may have a newer watch by now. With A and then B on one path, destroying A
            // finds B's handler and leaves the entry alone.
            if (found != owner.active.end() && found->second.handler == handler) {
                owner.active.erase(found);
            }
        }

    private:
        FakeFileWatch& owner;
        std::string path;
        std::shared_ptr<Handler> handler;
    };
};

} // namespace orvane::testing
