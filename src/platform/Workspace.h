#pragma once

#include "platform/RunningApplication.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The running applications of the desktop session and where applications are installed.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // In the workspace's own order; empty without a desktop session.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> runningApplication(std::int32_t processID) const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // The bundle location (the folder holding the executable) of the application with this
    // identifier, running or not.
    virtual std::optional<std::filesystem::path> applicationLocation(const std::string& bundleIdentifier) const = 0;
    virtual bool darkAppearance() const = 0;

    // The first running application with exactly this identifier.
    std::optional<RunningApplication> firstRunning(const std::string& bundleIdentifier) const
    {
        for (auto& application : runningApplications()) {
            if (application.bundleIdentifier == bundleIdentifier) {
                return application;
            }
        }
        return std::nullopt;
    }
};

} // namespace orvane
