#pragma once

#include "platform/LoginItems.h"
#include "text/InterfaceText.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// Launch at login for this copy of the application, and the menu switch's rules for it.
struct LoginItem
{
    // Enabled, or waiting for the desktop to approve it.
    static bool isOn(LoginItemStatus status);

    // Registration is offered only to an installed copy: one whose executable, once links are
    // resolved, lies under /usr/, /opt/ or ~/.local/ (a build tree would vanish with a rebuild).
    static bool isInstalled(const std::filesystem::path& executable, const std::filesystem::path& home);

    // An alert the switch asks for: a message text and a detail (may be empty).
    struct Alert
    {
        InterfaceText message;
        std::string detail;
    };

    // The menu switch: turns launch at login off when it is on, on when it is off and the copy is
    // installed. The menu must be rebuilt afterwards; a change that failed gives its alert, unless
    // the desktop now waits for approval, which the menu shows by itself.
    static std::optional<Alert> toggle(LoginItems& items, bool installed);
};

} // namespace orvane
