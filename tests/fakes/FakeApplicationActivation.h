/*
 * Works in two separate directions: requests to activate are only recorded, and subscribers are
 * told something only when a test sends through the public notice members. Asking for an
 * activation therefore produces no notice by itself.
 */
#pragma once

#include "platform/ApplicationActivation.h"

#include <vector>

namespace orvane::testing {

// Activation and desktop notices sent when the test says; activations asked for are recorded.
class FakeApplicationActivation final : public ApplicationActivation
{
public:
    void activate(std::int32_t processID) override { activated.push_back(processID); }
    void activateOwnApplication() override { ++ownActivations; }
    NoticeSubscription
    subscribeActivation(std::function<void(const std::optional<RunningApplication>&)> receiver) override
    {
        return activations.subscribe(std::move(receiver));
    }
    NoticeSubscription subscribeDesktopChange(std::function<void()> receiver) override
    {
        return desktopChanges.subscribe(std::move(receiver));
    }

    // The payload may be an empty optional, so a test can also announce that no application is
    // active.
    Notices<std::optional<RunningApplication>> activations;
    Notices<> desktopChanges;
    std::vector<std::int32_t> activated;
    int ownActivations = 0;
};

} // namespace orvane::testing
