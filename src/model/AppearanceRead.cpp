/*
 * Reads a host's look and fonts off the main thread and reports them back there. A caller takes
 * the single slot with admit() and, if it gets true, must call start(), whose completion is what
 * frees the slot again. The read itself runs on the worker queue and touches the slot flag
 * nowhere.
 */
#include "model/AppearanceRead.h"

#include "host/AntigravityAppearance.h"
#include "host/ClaudeDesktopAppearance.h"
#include "host/CodexAppearance.h"
#include "host/HostFontReader.h"

namespace orvane {

AppearanceRead::AppearanceRead(WorkerQueue queue, std::filesystem::path root, const Paths& paths, const Fonts& fonts,
                               std::filesystem::path ownResources, Finished finished)
    : queue(std::move(queue))
    , root(std::move(root))
    , paths(paths)
    , finished(std::move(finished))
    , fontReader(std::make_unique<HostFontReader>(fonts, std::move(ownResources)))
{
}

AppearanceRead::~AppearanceRead() = default;

bool AppearanceRead::admit()
{
    if (reading) {
        return false;
    }
    reading = true;
    return true;
}

void AppearanceRead::start(Request request)
{
    queue.run([this, request] { return read(request); },
              [this, request](const Result& result) {
                  // Cleared before the callback, so that the callback can already admit the next
                  // read.
                  reading = false;
                  finished(request, result);
              });
}

AppearanceRead::Result AppearanceRead::read(const Request& request)
{
    Result result;
    switch (request.host) {
    case Host::codex:
        result.appearance = CodexAppearance::read(root);
        break;
    case Host::claudeDesktop:
        result.appearance = ClaudeDesktopAppearance::read(paths);
        break;
    case Host::antigravity:
        result.appearance = AntigravityAppearance::read(paths);
        break;
    }
    // The look must be read first, since the font reader takes it as input, empty or not.
    result.typography
        = fontReader->read(request.bundle, request.location, root, result.appearance, request.systemIsDark);
    return result;
}

} // namespace orvane
