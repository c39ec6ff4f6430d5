#pragma once

#include "platform/LoginItems.h"

#include <optional>
#include <system_error>

namespace orvane::testing {

// Launch at login held in memory; a change can be made to fail, optionally leaving a new status.
class FakeLoginItems final : public LoginItems
{
public:
    LoginItemStatus status() const override
    {
        ++statusReads;
        return current;
    }
    void registerApplication() override { change(LoginItemStatus::enabled); }
    void unregisterApplication() override { change(LoginItemStatus::notRegistered); }
    void openSettings() override { ++settingsOpened; }

    LoginItemStatus current = LoginItemStatus::notRegistered;
    bool fails = false;
    // The status a failing change leaves behind; none keeps the old one.
    std::optional<LoginItemStatus> statusAfterFailure;
    int changes = 0;
    int settingsOpened = 0;
    mutable int statusReads = 0;

private:
    void change(LoginItemStatus next)
    {
        ++changes;
        if (fails) {
            current = statusAfterFailure.value_or(current);
            throw std::system_error(std::make_error_code(std::errc::permission_denied));
        }
        current = next;
    }
};

} // namespace orvane::testing
