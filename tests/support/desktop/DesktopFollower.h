#pragma once

#include "panel/WindowFollower.h"
#include "platform/qt/QtRepeatingTimer.h"
#include "platform/qt/QtX11Desktop.h"

#include <unistd.h>

#include <chrono>

namespace orvane::testing {

// The follower's services on a real X11 desktop, with the test's settings and main queue; this
// process counts as its own application.
inline FollowerServices desktopFollowerServices(QtX11Desktop& desktop, const Workspace& processes,
                                                UserDefaults& defaults, MainQueue& mainQueue)
{
    FollowerServices services;
    services.windowList = &desktop.windowList();
    services.workspace = &desktop.workspace();
    services.activation = &desktop.workspace();
    services.ordering = &desktop.ordering();
    services.screens = &desktop.screens();
    services.defaults = &defaults;
    services.mainQueue = &mainQueue;
    services.timer = std::make_unique<QtRepeatingTimer>();
    services.uptime
        = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    const auto own = processes.runningApplication(getpid());
    services.ownBundle = own ? std::optional(own->bundleIdentifier) : std::nullopt;
    return services;
}

} // namespace orvane::testing
