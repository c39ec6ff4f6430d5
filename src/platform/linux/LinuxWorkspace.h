#pragma once

#include "base/Environment.h"
#include "platform/DesktopSettings.h"
#include "platform/Workspace.h"
#include "platform/linux/DesktopEntry.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace orvane {

// The current user's processes from /proc, named by the .desktop file that starts them. Until
// the window system is wired in there is no frontmost application, and without a display there
// are no running applications at all.
class LinuxWorkspace final : public Workspace
{
public:
    // The process environment and the real /proc; the look comes from the environment alone.
    LinuxWorkspace();
    LinuxWorkspace(Environment environment, std::filesystem::path procRoot);
    // The look comes from the desktop's settings.
    LinuxWorkspace(Environment environment, std::filesystem::path procRoot,
                   std::shared_ptr<const DesktopSettings> settings);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> runningApplication(std::int32_t processID) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<std::filesystem::path> applicationLocation(const std::string& bundleIdentifier) const override;
    bool darkAppearance() const override;

    // How long one listing of /proc answers: the model asks for it several times a second, and
    // an application that starts or quits is noticed a moment later.
    static constexpr std::chrono::milliseconds listingLifetime {1000};

private:
    struct Process
    {
        std::int32_t processID = 0;
        std::int32_t parentID = 0;
        std::filesystem::path executable;
        std::optional<double> launchDate;
    };

    Environment environment;
    std::filesystem::path procRoot;
    std::shared_ptr<const DesktopSettings> settings;
    // Read once: installed applications change far less often than they are asked about.
    mutable std::once_flag entriesLoaded;
    mutable std::vector<DesktopEntry> entries;
    mutable std::mutex listingLock;
    mutable std::optional<std::chrono::steady_clock::time_point> listedAt;
    mutable std::vector<RunningApplication> listing;
    mutable std::once_flag bootRead;
    mutable std::optional<double> boot;

    bool hasDisplay() const;
    const std::vector<DesktopEntry>& desktopEntries() const;
    std::vector<RunningApplication> listApplications() const;
    std::optional<double> bootTime() const;
    std::optional<double> readBootTime() const;
    std::optional<Process> process(std::int32_t processID, std::optional<double> boot) const;
    RunningApplication describe(const Process& process) const;
};

} // namespace orvane
