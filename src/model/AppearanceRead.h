#pragma once

#include "host/HostAppearance.h"
#include "host/HostTypography.h"
#include "model/WorkerQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class Fonts;
class HostFontReader;
class Paths;

// Reads a host's own look and type on its own queue, one read at a time. The font reader is used
// only on the queue; whether a read runs belongs to the main thread.
class AppearanceRead final
{
public:
    // The hosts whose look is read from their own settings.
    enum class Host { codex, claudeDesktop, antigravity };
    // One read, and what it was started for.
    struct Request
    {
        std::string bundle;
        Host host = Host::codex;
        std::optional<std::filesystem::path> location;
        bool systemIsDark = false;
        bool hostBound = false;
        std::uint32_t windowID = 0;
    };
    struct Result
    {
        std::optional<HostAppearance> appearance;
        HostTypography typography;
    };
    // Called on the main queue.
    using Finished = std::function<void(const Request&, const Result&)>;

    // `ownResources`: our own installed resources, which carry the font shown beside Antigravity.
    AppearanceRead(WorkerQueue queue, std::filesystem::path root, const Paths& paths, const Fonts& fonts,
                   std::filesystem::path ownResources, Finished finished);
    ~AppearanceRead();

    AppearanceRead(const AppearanceRead&) = delete;
    AppearanceRead& operator=(const AppearanceRead&) = delete;

    // Whether a read may start: none while one runs.
    bool admit();
    void start(Request request);

private:
    // Runs on the queue.
    Result read(const Request& request);

    // Made first and gone last, so nothing confined to it outlives it.
    WorkerQueue queue;
    const std::filesystem::path root;
    const Paths& paths;
    const Finished finished;
    bool reading = false;
    // Used only on the queue.
    std::unique_ptr<HostFontReader> fontReader;
};

} // namespace orvane
