#pragma once

#include "host/AgentHostIdentity.h"
#include "panel/AttachmentTarget.h"
#include "panel/FollowedPanel.h"
#include "panel/WindowDock.h"
#include "panel/WindowFollowState.h"
#include "panel/WindowVisibility.h"
#include "platform/NoticeSubscription.h"
#include "platform/RunningApplication.h"
#include "platform/Screens.h"
#include "platform/WindowInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ApplicationActivation;
class MainQueue;
class MeterModel;
class RepeatingTimer;
class UserDefaults;
class WindowList;
class WindowOrdering;
class Workspace;

// The desktop services the follower works through; all must outlive it.
struct FollowerServices
{
    const WindowList* windowList = nullptr;
    const Workspace* workspace = nullptr;
    ApplicationActivation* activation = nullptr;
    // Stacking notices: a raised host covers the panel until it is ordered again.
    WindowOrdering* ordering = nullptr;
    const Screens* screens = nullptr;
    UserDefaults* defaults = nullptr;
    MainQueue* mainQueue = nullptr;
    std::unique_ptr<RepeatingTimer> timer;
    // Seconds on a monotonic clock.
    std::function<double()> uptime;
    // This program's own application identifier; none when the desktop names it none.
    std::optional<std::string> ownBundle;
};

// Binds the panel to one window of a supported host application and keeps it docked beside that
// window, 60 times a second while the window moves: it fades the panel in and out, sets its level,
// keeps it ordered just above the host, and after a manual drag snaps it to the nearest host window
// or leaves it where it was dropped. Main thread only.
class WindowFollower
{
public:
    struct RestoredOwner
    {
        std::int32_t pid = 0;
        std::string bundle;

        bool operator==(const RestoredOwner&) const = default;
    };
    struct PendingAttachment
    {
        std::string bundle;
        std::uint32_t requestedID = 0;
        double deadline = 0;
    };

    static constexpr double tickInterval = 1.0 / 60;
    // While nothing moves or fades, nothing falls due more often than the still host's sampling:
    // the timer then wakes the process half as often.
    static constexpr double restingTickInterval = 1.0 / 30;
    // A window list that tells of every change makes the still host's sampling needless: the timer
    // then wakes only for what nobody tells of (the discovery, a terminal's job read again after its
    // second) and for the list's notices.
    static constexpr double quietTickInterval = 0.25;
    static constexpr double discoveryInterval = 1.0;
    static constexpr double fastDiscoveryInterval = 0.1;
    static constexpr double transitionTime = 1.5;
    static constexpr double sampleInterval = 1.0 / 30;
    static constexpr double fastSampleInterval = 1.0 / 60;
    static constexpr double movingTime = 0.3;
    static constexpr double activationCheckInterval = 0.1;
    static constexpr double attachmentTime = 3;
    static constexpr double spaceChangeRepeat = 0.25;
    // How far inside the screen's usable area the panel stays.
    static constexpr double areaInset = 8;
    // The panel's content height when it has no content to measure.
    static constexpr double defaultContentHeight = 340;

    // Reads the settings, subscribes to activation, desktop and stacking notices, starts the timer.
    WindowFollower(FollowedPanel& panel, MeterModel& model, FollowerServices services);
    ~WindowFollower();

    WindowFollower(const WindowFollower&) = delete;
    WindowFollower& operator=(const WindowFollower&) = delete;

    // One follow step.
    void update();
    // Sizes the panel to its content, keeping its top edge and the dock.
    void refreshSize();
    void beginManualDrag();
    // Snaps to the nearest host window, or stops following where the panel was dropped.
    void endManualDrag();
    // The windows the menu offers to attach to, labelled for the user.
    std::vector<AttachmentTarget> attachmentTargets() const;
    // Binds that window and follows it; an unknown number does nothing.
    void attach(std::uint32_t id);

    const WindowDock& dock() const { return dockValue; }
    std::uint32_t windowID() const { return boundWindow; }
    const std::optional<RestoredOwner>& restoredOwner() const { return restored; }
    const std::optional<AgentHostIdentity>& hostIdentity() const { return host; }
    const std::optional<ScreenRect>& hostFrame() const { return hostRect; }
    const std::optional<std::string>& foregroundBundle() const { return foreground; }
    bool isHostMoving(double now) const { return now < hostIsMovingUntil; }
    double lastSampleTime() const { return lastSample; }

private:
    struct HostWindow
    {
        AgentHostIdentity identity;
        ScreenRect frame;
    };

    FollowedPanel& panel;
    MeterModel& model;
    FollowerServices services;
    WindowDock dockValue;
    NoticeSubscription activationObserver;
    NoticeSubscription spaceObserver;
    NoticeSubscription stackingObserver;
    std::optional<NoticeSubscription> windowsObserver;
    std::optional<std::string> foreground;
    std::uint32_t boundWindow = 0;
    std::optional<RestoredOwner> restored;
    double lastDiscovery = 0;
    double hostTransitionUntil = 0;
    double lastSample = 0;
    std::optional<double> lastFollowTime;
    WindowFollowState followState;
    std::optional<ScreenRect> hostRect;
    std::optional<AgentHostIdentity> host;
    double hostIsMovingUntil = 0;
    bool dragging = false;
    bool dirtyStacking = true;
    WindowVisibility fade;
    std::optional<PendingAttachment> pendingAttachment;
    double lastActivationCheck = 0;
    double currentTick = tickInterval;
    // Applications by process, kept for a second: the list is read up to 60 times a second.
    mutable std::map<std::int32_t, std::pair<double, std::optional<RunningApplication>>> applications;
    // Held weakly by the delayed work, which does nothing once the follower is gone.
    std::shared_ptr<WindowFollower*> self;

    // WindowFollower.cpp
    void readSettings();
    void activated(const std::optional<RunningApplication>& application);
    void refreshActiveSpace();
    void follow(double now, bool& visible);
    void present(bool visible, double now);
    WindowLevel wantedLevel() const;
    // The timer's pace for what is under way at that time.
    void pace(double now);
    void tickEvery(double interval);
    // The desktop told of a change: the host is sampled at the next tick, which comes soon.
    void desktopChanged();

    // WindowFollowerHost.cpp
    std::optional<ScreenRect> sampleHost(double now);
    void bind(const HostWindow& window);
    void dropBinding();
    std::vector<HostWindow> eligibleWindows(bool onScreenOnly) const;
    std::optional<HostWindow> hostWindow(const WindowInfo& entry) const;
    std::optional<RunningApplication> application(std::int32_t processID) const;
    std::optional<std::string> frontmostBundle() const;
    bool ownApplicationInFront() const;
    ScreenInfo screenContaining(const ScreenRect& rect) const;
    ScreenRect area(const ScreenRect& hostFrame) const;
};

} // namespace orvane
