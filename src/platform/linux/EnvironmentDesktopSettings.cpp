#include "platform/linux/EnvironmentDesktopSettings.h"

namespace orvane {

EnvironmentDesktopSettings::EnvironmentDesktopSettings(Environment environment)
    : dark(environment("GTK_THEME").value_or("").ends_with(":dark"))
{
}

bool EnvironmentDesktopSettings::darkAppearance() const
{
    return dark;
}

} // namespace orvane
