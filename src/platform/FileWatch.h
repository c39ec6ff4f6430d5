#pragma once

#include "platform/SerialQueue.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace orvane {

// Tells when a file or folder is written to, grows, is renamed or is deleted.
class FileWatch
{
public:
    // What happened since the last delivery; several changes may arrive together.
    struct Events
    {
        bool write = false;
        bool extend = false;
        bool rename = false;
        bool deleted = false;

        // The watched path no longer names what was watched.
        bool moved() const { return rename || deleted; }
        bool any() const { return write || extend || rename || deleted; }
        bool operator==(const Events&) const = default;
    };

    using Handler = std::function<void(Events)>;

    // One watch; destroying it cancels it. Destroyed on its delivery queue, its handler is never
    // called afterwards.
    class Watch
    {
    public:
        virtual ~Watch() = default;
    };

    virtual ~FileWatch() = default;

    // Starts watching the path; the handler runs on the queue, which must outlive the watch.
    // Nothing when the path cannot be watched (missing, or not a folder when one is asked for).
    virtual std::unique_ptr<Watch> watch(const std::filesystem::path& path, bool directory, SerialQueue& queue,
                                         Handler handler)
        = 0;
};

} // namespace orvane
