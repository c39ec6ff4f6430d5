#pragma once

#include "platform/LoginItems.h"

#include <filesystem>

namespace orvane {

class Paths;

// Launch at login through an XDG autostart entry, "$XDG_CONFIG_HOME/autostart/orvane.desktop", that
// starts the given executable. Desktops never ask the user to approve it, so the status is only
// enabled or not registered.
class XdgLoginItems final : public LoginItems
{
public:
    XdgLoginItems(const Paths& paths, std::filesystem::path executable);

    LoginItemStatus status() const override;
    void registerApplication() override;
    void unregisterApplication() override;
    // Opens the autostart folder in the file manager.
    void openSettings() override;

    std::filesystem::path entryFile() const { return autostart / "orvane.desktop"; }
    // The entry's contents; throws std::invalid_argument for a path no Exec line can carry.
    static std::string entry(const std::filesystem::path& executable);

private:
    std::filesystem::path autostart;
    std::filesystem::path executable;
};

} // namespace orvane
