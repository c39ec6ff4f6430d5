#pragma once

namespace orvane {

// Whether the application starts when the user logs in. Enabled and requires approval count as on.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The desktop's register of programs started at login, for this application only.
class LoginItems
{
public:
    virtual ~LoginItems() = default;

    virtual LoginItemStatus status() const = 0;
    // Both throw the platform's error (std::system_error or std::filesystem::filesystem_error).
    virtual void registerApplication() = 0;
    virtual void unregisterApplication() = 0;
    // Shows the user where the desktop keeps its login items.
    virtual void openSettings() = 0;
};

} // namespace orvane
