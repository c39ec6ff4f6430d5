#pragma once

#include <memory>

namespace orvane {

class Accessibility;
class DesktopSettings;
class MainQueue;

// The desktop services of the X11 and D-Bus layer that the application runs on. They are made in
// a file that includes no Qt header: GLib's headers beneath them name a field "signals".
struct DesktopServices
{
    explicit DesktopServices(MainQueue& mainQueue);
    ~DesktopServices();

    std::shared_ptr<DesktopSettings> settings;
    std::unique_ptr<Accessibility> accessibility;
};

} // namespace orvane
