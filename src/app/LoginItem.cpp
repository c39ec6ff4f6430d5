/*
 * Decides what the launch-at-login switch does and whether this copy may be registered. The toggle
 * reads the status once to choose between registering and unregistering, and again only after an
 * exception, to tell a pending approval from a real failure.
 */
#include "app/LoginItem.h"

#include <array>
#include <exception>
#include <string_view>
#include <system_error>

namespace orvane {
namespace {

// Follows links as far as the path exists. When that fails, the path is only tidied as text, so
// the caller gets a path to compare and no filesystem error.
std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code error;
    auto result = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : result;
}

} // namespace

bool LoginItem::isOn(LoginItemStatus status)
{
    return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

bool LoginItem::isInstalled(const std::filesystem::path& executable, const std::filesystem::path& home)
{
    const std::string program = resolved(executable).string();
    // "/usr/" covers "/usr/local/"; the trailing "/" keeps look-alikes such as "/usrx/" out.
    const std::array<std::string, 3> prefixes {"/usr/", "/opt/", (resolved(home) / ".local").string() + "/"};
    for (const auto& prefix : prefixes) {
        if (std::string_view(program).starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

std::optional<LoginItem::Alert> LoginItem::toggle(LoginItems& items, bool installed)
{
    const bool on = isOn(items.status());
    // Only switching on needs an installed copy; an item that is already on can be switched off
    // from any copy.
    if (!on && !installed) {
        return Alert {InterfaceText::loginInstallRequired, {}};
    }
    try {
        if (on) {
            items.unregisterApplication();
        } else {
            items.registerApplication();
        }
    } catch (const std::exception& error) {
        if (items.status() == LoginItemStatus::requiresApproval) {
            return std::nullopt;
        }
        return Alert {InterfaceText::loginChangeFailed, error.what()};
    }
    return std::nullopt;
}

} // namespace orvane
