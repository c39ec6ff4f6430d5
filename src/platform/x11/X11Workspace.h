#pragma once

#include "platform/ApplicationActivation.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Connection.h"

#include <functional>

namespace orvane {

// The workspace on an X11 desktop: the running applications come from the process listing it is
// built on, the frontmost application is the owner of _NET_ACTIVE_WINDOW, and activation and
// desktop changes arrive as notices from the root window's properties.
class X11Workspace final : public Workspace, public ApplicationActivation
{
public:
    // Both must outlive the workspace. `uptime` gives seconds on a monotonic clock.
    X11Workspace(X11Connection& connection, const Workspace& processes, std::function<double()> uptime);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> runningApplication(std::int32_t processID) const override;
    // This program while one of its own menus, popups or dialogs is open; else the owner of the active
    // window.
    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<std::filesystem::path> applicationLocation(const std::string& bundleIdentifier) const override;
    bool darkAppearance() const override;

    void activate(std::int32_t processID) override;
    // Window managers activate only the windows they manage, and ours are not managed (the panel,
    // menus and tool tips are override-redirect): this program counts as frontmost until the active
    // window changes.
    void activateOwnApplication() override;
    NoticeSubscription
    subscribeActivation(std::function<void(const std::optional<RunningApplication>&)> receiver) override;
    NoticeSubscription subscribeDesktopChange(std::function<void()> receiver) override;

    // Tells whether one of this program's menus, popups or dialogs is open; the toolkit knows.
    void setOwnForeground(std::function<bool()> probe);
    // The toolkit opened or closed one of our menus, popups or dialogs.
    void ownForegroundChanged();

    // How long a zero _NET_ACTIVE_WINDOW may last before it counts as "no active window": some window
    // managers report zero for a moment between two windows.
    static constexpr double zeroActiveGrace = 0.3;

private:
    X11Connection& connection;
    const Workspace& processes;
    std::function<double()> uptime;
    std::function<bool()> ownForeground;
    Notices<std::optional<RunningApplication>> activations;
    Notices<> desktopChanges;
    // What the last reads saw; kept up to date by every read, also by those that only ask.
    mutable xcb_window_t lastActive = XCB_WINDOW_NONE;
    mutable std::optional<double> zeroSince;
    // The active window when this program brought itself forward; none when it did not, or another
    // window came forward since.
    mutable std::optional<xcb_window_t> ownActivation;
    mutable std::optional<std::optional<RunningApplication>> ownEntry;
    std::optional<std::int32_t> announcedProcess;
    // The active window and its owner as last read; the root tells when the active window changes.
    mutable std::optional<xcb_window_t> activeCache;
    mutable std::optional<std::pair<xcb_window_t, std::optional<RunningApplication>>> ownerCache;

    xcb_window_t activeWindow() const;
    // Reads the active window and notes when it turned zero.
    void observeActive(xcb_window_t active) const;
    bool ownActivationHolds() const;
    std::optional<RunningApplication> ownApplication() const;
    std::optional<RunningApplication> owner(xcb_window_t window) const;
    void handle(const xcb_generic_event_t& event);
    void activeWindowChanged();
    void announce(const std::optional<RunningApplication>& application);
};

} // namespace orvane
