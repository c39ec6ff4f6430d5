/*
 * Chooses the concrete classes behind the settings and accessibility pointers.
 */
#include "app/qt/DesktopServices.h"

#include "platform/atspi/AtspiAccessibility.h"
#include "platform/x11/LinuxDesktopSettings.h"

namespace orvane {

DesktopServices::DesktopServices(MainQueue& mainQueue)
    : settings(std::make_shared<LinuxDesktopSettings>(mainQueue))
    , accessibility(std::make_unique<AtspiAccessibility>())
{
}

// Defined here because unique_ptr needs the complete Accessibility type to delete it.
DesktopServices::~DesktopServices() = default;

} // namespace orvane
