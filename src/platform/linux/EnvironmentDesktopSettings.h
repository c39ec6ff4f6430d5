#pragma once

#include "base/Environment.h"
#include "platform/DesktopSettings.h"

namespace orvane {

// What the process environment says of the desktop's look: a GTK_THEME with the ":dark" variant.
// It never changes while the process runs and says nothing about motion.
class EnvironmentDesktopSettings final : public DesktopSettings
{
public:
    explicit EnvironmentDesktopSettings(Environment environment);

    bool darkAppearance() const override;
    bool reduceMotion() const override { return false; }
    void setChangeHandler(std::function<void()>) override { }

private:
    bool dark;
};

} // namespace orvane
