/*
 * Works out which application's look the meter takes on, requests a read of it and takes over the
 * result. refreshHostAppearance fills the request from the attached host, or from the agent when
 * none is attached; applyAppearance checks the result against the host of that later moment before
 * storing it. Both appearance and typography are compared before they are assigned, so an equal
 * value announces no change.
 */
#include "model/MeterModel.h"
#include "platform/AgentApplicationIds.h"
#include "platform/Workspace.h"

namespace orvane {

std::string MeterModel::appearanceBundle() const
{
    return attachedHost ? attachedHost->bundleIdentifier : agent->bundleIdentifier;
}

std::optional<AppearanceRead::Host> MeterModel::readableHost(const std::string& bundle)
{
    if (bundle == AgentApplicationIds::codex) {
        return AppearanceRead::Host::codex;
    }
    if (bundle == AgentApplicationIds::claudeDesktop) {
        return AppearanceRead::Host::claudeDesktop;
    }
    if (bundle == AgentApplicationIds::antigravity) {
        return AppearanceRead::Host::antigravity;
    }
    return std::nullopt;
}

void MeterModel::refreshHostAppearance()
{
    const std::string bundle = appearanceBundle();
    const std::optional<AppearanceRead::Host> host = readableHost(bundle);
    if (!host) {
        // Other hosts follow the system at once, even while a read for the previous host runs.
        if (hostAppearance->has_value()) {
            hostAppearance = std::nullopt;
            callAppearanceChange();
        }
        setHostTypography(HostTypography::system());
        return;
    }
    if (!appearanceRead.admit()) {
        return;
    }

    AppearanceRead::Request read;
    read.bundle = bundle;
    read.host = *host;
    // Kept apart from windowID so that applyAppearance can tell a read made without a host from
    // one made for a window.
    read.hostBound = attachedHost.has_value();
    if (attachedHost) {
        read.windowID = attachedHost->windowID;
        // The running process's own location goes first: with two copies installed, a lookup by
        // bundle alone could name the other one.
        const auto application = services.workspace->runningApplication(attachedHost->processID);
        if (application && !application->bundleLocation.empty()) {
            read.location = application->bundleLocation;
        }
    }
    if (!read.location) {
        read.location = services.workspace->applicationLocation(bundle);
    }
    read.systemIsDark = services.workspace->darkAppearance();
    appearanceRead.start(std::move(read));
}

void MeterModel::applyAppearance(const AppearanceRead::Request& read, const AppearanceRead::Result& result)
{
    // A result for a host or window that is no longer in front is dropped; the next tick reads again.
    if (appearanceBundle() != read.bundle) {
        return;
    }
    // With a host attached, the read must have been made for that same window; with none, it must
    // have been made without one. A read for window 7 is dropped once window 9 is attached, even
    // under the same bundle.
    if (attachedHost ? !read.hostBound || attachedHost->windowID != read.windowID : read.hostBound) {
        return;
    }
    if (*hostAppearance != result.appearance) {
        hostAppearance = result.appearance;
        callAppearanceChange();
    }
    setHostTypography(result.typography);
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
