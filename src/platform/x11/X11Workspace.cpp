#include "platform/x11/X11Workspace.h"

#include <unistd.h>

#include <cstdlib>

namespace orvane {

X11Workspace::X11Workspace(X11Connection& connection, const Workspace& processes, std::function<double()> uptime)
    : connection(connection)
    , processes(processes)
    , uptime(std::move(uptime))
{
    observeActive(activeWindow());
    connection.addObserver([this](const xcb_generic_event_t& event) {
        const auto type = event.response_type & 0x7F;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notify.window == this->connection.root() && notify.atom == this->connection.ewmh()._NET_ACTIVE_WINDOW) {
                activeCache.reset();
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            // The server may give the number to the next new window, of another owner.
            if (ownerCache && ownerCache->first == reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window) {
                ownerCache.reset();
            }
        }
    });
    connection.addListener([this](const xcb_generic_event_t& event) { handle(event); });
}

std::vector<RunningApplication> X11Workspace::runningApplications() const
{
    return processes.runningApplications();
}

std::optional<RunningApplication> X11Workspace::runningApplication(std::int32_t processID) const
{
    return processes.runningApplication(processID);
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const
{
    if ((ownForeground && ownForeground()) || ownActivationHolds()) {
        return ownApplication();
    }
    const xcb_window_t active = activeWindow();
    observeActive(active);
    if (active != XCB_WINDOW_NONE) {
        return owner(active);
    }
    // Between two windows: the one before still counts for a moment.
    if (lastActive != XCB_WINDOW_NONE && uptime() - *zeroSince < zeroActiveGrace) {
        return owner(lastActive);
    }
    return std::nullopt;
}

void X11Workspace::observeActive(xcb_window_t active) const
{
    if (active == XCB_WINDOW_NONE) {
        if (!zeroSince) {
            zeroSince = uptime();
        }
    } else {
        zeroSince.reset();
        lastActive = active;
    }
}

std::optional<RunningApplication> X11Workspace::ownApplication() const
{
    // Asked up to 30 times a second while this program is in front; the process listing is read once.
    if (!ownEntry) {
        ownEntry = processes.runningApplication(getpid());
    }
    return *ownEntry;
}

bool X11Workspace::ownActivationHolds() const
{
    if (!ownActivation) {
        return false;
    }
    // A zero comes between two windows; only another window ends it.
    const xcb_window_t active = activeWindow();
    if (active == XCB_WINDOW_NONE || active == *ownActivation) {
        return true;
    }
    ownActivation.reset();
    return false;
}

std::optional<std::filesystem::path> X11Workspace::applicationLocation(const std::string& bundleIdentifier) const
{
    return processes.applicationLocation(bundleIdentifier);
}

bool X11Workspace::darkAppearance() const
{
    return processes.darkAppearance();
}

void X11Workspace::activate(std::int32_t processID)
{
    auto& ewmh = connection.ewmh();
    xcb_ewmh_get_windows_reply_t list {};
    if (xcb_ewmh_get_client_list_stacking_reply(
            &ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, connection.screenNumber()), &list, nullptr)
        == 0) {
        return;
    }
    const std::vector<xcb_window_t> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    const auto owners = connection.processIDs(windows);
    // Bottom to top, so the application's front window is asked for last and ends up in front. A
    // pager's request (source 2) is one that window managers do not refuse for focus stealing.
    for (std::size_t index = 0; index < windows.size(); ++index) {
        if (owners[index] == processID) {
            xcb_ewmh_request_change_active_window(&ewmh, connection.screenNumber(), windows[index],
                                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        }
    }
    connection.flush();
}

void X11Workspace::activateOwnApplication()
{
    ownActivation = activeWindow();
    announce(frontmostApplication());
}

NoticeSubscription
X11Workspace::subscribeActivation(std::function<void(const std::optional<RunningApplication>&)> receiver)
{
    return activations.subscribe(std::move(receiver));
}

NoticeSubscription X11Workspace::subscribeDesktopChange(std::function<void()> receiver)
{
    return desktopChanges.subscribe(std::move(receiver));
}

void X11Workspace::setOwnForeground(std::function<bool()> probe)
{
    ownForeground = std::move(probe);
}

void X11Workspace::ownForegroundChanged()
{
    announce(frontmostApplication());
}

xcb_window_t X11Workspace::activeWindow() const
{
    connection.readEvents();
    if (activeCache) {
        return *activeCache;
    }
    auto& ewmh = connection.ewmh();
    xcb_window_t active = XCB_WINDOW_NONE;
    if (xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, connection.screenNumber()), &active,
                                         nullptr)
        == 0) {
        active = XCB_WINDOW_NONE;
    }
    activeCache = active;
    return active;
}

std::optional<RunningApplication> X11Workspace::owner(xcb_window_t window) const
{
    // A window keeps its owner; the process listing is read once per window that comes forward.
    if (ownerCache && ownerCache->first == window) {
        return ownerCache->second;
    }
    const auto processID = connection.processIDs({window}).front();
    auto application = processID ? processes.runningApplication(*processID) : std::nullopt;
    ownerCache = std::pair(window, application);
    return application;
}

void X11Workspace::handle(const xcb_generic_event_t& event)
{
    if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return;
    }
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window != connection.root()) {
        return;
    }
    if (notify.atom == connection.ewmh()._NET_ACTIVE_WINDOW) {
        activeWindowChanged();
    } else if (notify.atom == connection.ewmh()._NET_CURRENT_DESKTOP) {
        desktopChanges.send();
    }
}

void X11Workspace::activeWindowChanged()
{
    const xcb_window_t active = activeWindow();
    observeActive(active);
    // A zero is not yet a change: the next window usually follows at once.
    if (active != XCB_WINDOW_NONE) {
        announce(frontmostApplication());
    }
}

void X11Workspace::announce(const std::optional<RunningApplication>& application)
{
    const std::optional<std::int32_t> processID = application ? std::optional(application->processID) : std::nullopt;
    // Switching between two windows of one application is no activation.
    if (processID == announcedProcess) {
        return;
    }
    announcedProcess = processID;
    activations.send(application);
}

} // namespace orvane
