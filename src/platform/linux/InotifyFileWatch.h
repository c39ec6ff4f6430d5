#pragma once

#include "platform/FileWatch.h"

namespace orvane {

// File watches through one inotify instance and a reader thread of its own. inotify cannot tell
// a write from growth, so growth is reported when the watched path's size went up; a file that is
// unlinked while another process holds it open is reported deleted at the unlink.
class InotifyFileWatch final : public FileWatch
{
public:
    InotifyFileWatch();
    ~InotifyFileWatch() override;

    InotifyFileWatch(const InotifyFileWatch&) = delete;
    InotifyFileWatch& operator=(const InotifyFileWatch&) = delete;

    std::unique_ptr<Watch> watch(const std::filesystem::path& path, bool directory, SerialQueue& queue,
                                 Handler handler) override;

private:
    class Engine;
    std::shared_ptr<Engine> engine;
};

} // namespace orvane
