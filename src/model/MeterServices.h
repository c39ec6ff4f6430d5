#pragma once

#include "base/Environment.h"
#include "platform/SerialQueue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace orvane {

class Accessibility;
class FileWatch;
class Fonts;
class MainQueue;
class Paths;
class UserDefaults;
class WindowList;
class Workspace;

// The desktop services the meter model works through. The application hands in the Linux ones,
// tests their fakes; every service must outlive the model.
struct MeterServices
{
    using QueueFactory = std::function<std::unique_ptr<SerialQueue>(const std::string& label, SerialQueue::Priority)>;

    QueueFactory makeQueue;
    MainQueue* mainQueue = nullptr;
    Workspace* workspace = nullptr;
    const WindowList* windowList = nullptr;
    const Accessibility* accessibility = nullptr;
    const Paths* paths = nullptr;
    // The standard settings domain.
    UserDefaults* defaults = nullptr;
    FileWatch* fileWatch = nullptr;
    const Fonts* fonts = nullptr;
    // Our own installed resources, which carry the font shown beside Antigravity.
    std::filesystem::path ownResources;
    // The present moment, seconds since 1970.
    std::function<double()> now;
    // Seconds of system uptime: bounds the walk of another application's interface.
    std::function<double()> uptime;
    Environment environment;
    // The zone whose calendar days the statistics count; empty: the system's zone at each use.
    std::string timeZone;
};

} // namespace orvane
