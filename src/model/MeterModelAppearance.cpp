#include "host/AntigravityAppearance.h"
#include "host/ClaudeDesktopAppearance.h"
#include "host/CodexAppearance.h"
#include "host/HostFontReader.h"
#include "host/WindowAgentResolver.h"
#include "model/MeterModel.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"

namespace orvane {

// One read of a host's look, and what it was started for.
struct MeterModel::AppearanceRead
{
    std::string bundle;
    std::optional<std::filesystem::path> location;
    bool systemIsDark = false;
    bool hostBound = false;
    std::uint32_t windowID = 0;
    std::optional<HostAppearance> appearance;
    HostTypography typography;
};

std::string MeterModel::appearanceBundle() const
{
    return attachedHost ? attachedHost->bundleIdentifier : agent->bundleIdentifier;
}

void MeterModel::refreshHostAppearance()
{
    const std::string bundle = appearanceBundle();
    if (bundle != codexBundle && bundle != claudeDesktopBundle && bundle != WindowAgentResolver::antigravityBundle) {
        // Other hosts follow the system at once, even while a read for the previous host runs.
        if (hostAppearance->has_value()) {
            hostAppearance = std::nullopt;
            callAppearanceChange();
        }
        setHostTypography(HostTypography::system());
        return;
    }
    if (readingAppearance) {
        return;
    }
    readingAppearance = true;

    AppearanceRead read;
    read.bundle = bundle;
    read.hostBound = attachedHost.has_value();
    if (attachedHost) {
        read.windowID = attachedHost->windowID;
        const auto application = services.workspace->runningApplication(attachedHost->processID);
        if (application && !application->bundleLocation.empty()) {
            read.location = application->bundleLocation;
        }
    }
    if (!read.location) {
        read.location = services.workspace->applicationLocation(bundle);
    }
    read.systemIsDark = services.workspace->darkAppearance();

    appearanceQueue->async([weak = weak_from_this(), read = std::move(read)]() mutable {
        auto model = weak.lock();
        if (!model) {
            return;
        }
        model->readAppearance(read);
        MainQueue& mainQueue = *model->services.mainQueue;
        mainQueue.post([model = std::move(model), read = std::move(read)] { model->applyAppearance(read); });
    });
}

void MeterModel::readAppearance(AppearanceRead& read)
{
    if (read.bundle == codexBundle) {
        read.appearance = CodexAppearance::read(root);
    } else if (read.bundle == claudeDesktopBundle) {
        read.appearance = ClaudeDesktopAppearance::read(*services.paths);
    } else {
        read.appearance = AntigravityAppearance::read(*services.paths);
    }
    read.typography = hostFontReader->read(read.bundle, read.location, root, read.appearance, read.systemIsDark);
}

void MeterModel::applyAppearance(const AppearanceRead& read)
{
    readingAppearance = false;
    // A result for a host or window that is no longer in front is dropped; the next tick reads again.
    if (appearanceBundle() != read.bundle) {
        return;
    }
    if (attachedHost ? !read.hostBound || attachedHost->windowID != read.windowID : read.hostBound) {
        return;
    }
    if (*hostAppearance != read.appearance) {
        hostAppearance = read.appearance;
        callAppearanceChange();
    }
    setHostTypography(read.typography);
}

void MeterModel::setHostTypography(const HostTypography& typography)
{
    if (typography == *hostTypography) {
        return;
    }
    hostTypography = typography;
    callChange();
}

} // namespace orvane
