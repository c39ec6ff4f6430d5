#pragma once

#include "platform/DesktopSettings.h"

namespace orvane::testing {

// Desktop settings that change when the test says so, announcing it at once.
class FakeDesktopSettings final : public DesktopSettings
{
public:
    bool darkAppearance() const override { return dark; }
    bool reduceMotion() const override { return motionReduced; }
    void setChangeHandler(std::function<void()> handler) override { changeHandler = std::move(handler); }

    void change(bool nowDark, bool nowReduced)
    {
        dark = nowDark;
        motionReduced = nowReduced;
        if (changeHandler) {
            changeHandler();
        }
    }

    bool dark = false;
    bool motionReduced = false;
    std::function<void()> changeHandler;
};

} // namespace orvane::testing
