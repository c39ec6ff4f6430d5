/*
 * Runs the follower's clock and decides at each tick whether and where the panel shows. Timer
 * ticks and activation or desktop switches lead to update(), which settles a pending attachment,
 * samples the host when discovery is due, moves the panel through follow(), fades and orders it in
 * present(), then picks the next pace. Notices from the window list and the stacking only mark
 * state and speed up the timer; the next tick does the work. A set dirtyStacking lasts until
 * present() orders the panel.
 */
#include "panel/WindowFollower.h"

#include "model/MeterModel.h"
#include "model/Settings.h"
#include "platform/ApplicationActivation.h"
#include "platform/MainQueue.h"
#include "platform/RepeatingTimer.h"
#include "platform/UserDefaults.h"
#include "platform/WindowList.h"
#include "platform/WindowOrdering.h"
#include "platform/Workspace.h"

namespace orvane {
namespace {

// A host this close to every edge of its screen is full-screen or zoomed.
constexpr double fullScreenSlack = 2;

// The slack works inwards only: on a screen from 0 to 1920, a host from 2 to 1918 still covers the
// width, and so does one reaching past both edges.
bool covers(const ScreenRect& host, const ScreenRect& screen)
{
    return host.x <= screen.x + fullScreenSlack && host.maxX() >= screen.maxX() - fullScreenSlack
        && host.y <= screen.y + fullScreenSlack && host.maxY() >= screen.maxY() - fullScreenSlack;
}

} // namespace

WindowFollower::WindowFollower(FollowedPanel& panel, MeterModel& model, FollowerServices services)
    : panel(panel)
    , model(model)
    , services(std::move(services))
    , self(std::make_shared<WindowFollower*>(this))
{
    readSettings();
    foreground = frontmostBundle();
    // The constructor's parameter hides the member and has been moved from, so the body must go
    // through this->services.
    activationObserver = this->services.activation->subscribeActivation(
        [this](const std::optional<RunningApplication>& application) { activated(application); });
    spaceObserver = this->services.activation->subscribeDesktopChange([this] {
        refreshActiveSpace();
        // Some window managers finish the switch after telling; look again once it settled.
        this->services.mainQueue->postAfter(spaceChangeRepeat, [weak = std::weak_ptr(self)] {
            if (const auto alive = weak.lock()) {
                (*alive)->refreshActiveSpace();
            }
        });
    });
    if (this->services.ordering != nullptr) {
        stackingObserver = this->services.ordering->subscribeStackingChange([this] {
            dirtyStacking = true;
            desktopChanged();
        });
    }
    windowsObserver = this->services.windowList->subscribeChange([this] { desktopChanged(); });
    tickEvery(tickInterval);
}

WindowFollower::~WindowFollower()
{
    // The timer's callback holds a plain pointer to this follower, so it must not fire once
    // destruction begins.
    services.timer->stop();
}

void WindowFollower::readSettings()
{
    const UserDefaults& defaults = *services.defaults;
    dockValue.edge = DockEdges::fromRawValue(Settings::dockEdge.value(defaults)).value_or(DockEdge::right);
    dockValue.alignment = Settings::dockAlignment.value(defaults);
    dockValue.topAlignment = Settings::dockTopAlignment.stored(defaults);
    const auto window = Settings::attachedWindowID.stored(defaults);
    const auto process = Settings::attachedProcessID.stored(defaults);
    auto bundle = Settings::attachedBundle.stored(defaults);
    // The binding is taken up only when all three values are stored. Keeping the owner in restored
    // makes sampleHost() compare process and bundle before it accepts the saved window number,
    // which may belong to another window by now.
    if (window && process && bundle) {
        boundWindow = *window;
        restored = RestoredOwner {*process, std::move(*bundle)};
    }
}

void WindowFollower::activated(const std::optional<RunningApplication>& application)
{
    const double now = services.uptime();
    foreground = application && !application->bundleIdentifier.empty() ? std::optional(application->bundleIdentifier)
                                                                       : std::nullopt;
    // Zeroed times make discovery and sampling due in the update() below. For the next 1.5 seconds
    // discovery may repeat every 0.1 seconds instead of every second, to catch windows that appear
    // late in the switch.
    lastDiscovery = 0;
    hostTransitionUntil = now + transitionTime;
    lastSample = 0;
    // Without a last follow time the next step has no elapsed time, so the panel jumps to its new
    // host instead of gliding across the screen.
    lastFollowTime.reset();
    dirtyStacking = true;
    update();
}

void WindowFollower::refreshActiveSpace()
{
    activated(services.workspace->frontmostApplication());
}

void WindowFollower::update()
{
    const double now = services.uptime();
    if (pendingAttachment && now - lastActivationCheck >= activationCheckInterval) {
        lastActivationCheck = now;
        std::optional<HostWindow> chosen;
        for (auto& window : eligibleWindows(true)) {
            if (window.identity.bundleIdentifier != pendingAttachment->bundle) {
                continue;
            }
            // The first window of the wanted bundle is kept as a fallback while the search goes
            // on; the requested number replaces it and ends the search.
            if (!chosen || window.identity.windowID == pendingAttachment->requestedID) {
                const bool requested = window.identity.windowID == pendingAttachment->requestedID;
                chosen = std::move(window);
                if (requested) {
                    break;
                }
            }
        }
        if (chosen) {
            pendingAttachment.reset();
            bind(*chosen);
            dirtyStacking = true;
            if (model.onChange) {
                model.onChange();
            }
        } else if (now >= pendingAttachment->deadline) {
            pendingAttachment.reset();
        }
    }

    // sampleHost() sets lastDiscovery itself, so the samples follow() takes also put this one off.
    // It matters mainly while the panel is hidden, dragged or not following.
    if (now - lastDiscovery >= (now < hostTransitionUntil ? fastDiscoveryInterval : discoveryInterval)) {
        hostRect = sampleHost(now);
    }

    bool visible = false;
    if (!*model.showPanel) {
        lastFollowTime.reset();
    } else if (*model.onlyForeground
               && !((foreground && *foreground == model.agent->bundleIdentifier) || ownApplicationInFront()
                    || dragging)) {
        lastFollowTime.reset();
    } else if (dragging || !*model.followsWindow) {
        lastFollowTime.reset();
        visible = true;
    } else {
        follow(now, visible);
    }
    present(visible, now);
    pace(now);
}

void WindowFollower::pace(double now)
{
    // Progress is compared exactly with its end value, so the fast pace lasts until the fade has
    // fully arrived.
    const bool fading = fade.progress != (fade.target ? 1.0 : 0.0);
    const bool busy = dragging || pendingAttachment || fading || now < hostIsMovingUntil || now < hostTransitionUntil;
    const double resting = windowsObserver ? quietTickInterval : restingTickInterval;
    const double wanted = busy ? tickInterval : resting;
    if (wanted != currentTick) {
        tickEvery(wanted);
    }
}

void WindowFollower::tickEvery(double interval)
{
    currentTick = interval;
    services.timer->start(interval, [this] { update(); });
}

void WindowFollower::desktopChanged()
{
    // Makes a sample due at the next follow step. The check below keeps a burst of notices from
    // restarting a timer that already runs at full pace.
    lastSample = 0;
    if (currentTick != tickInterval) {
        tickEvery(tickInterval);
    }
}

void WindowFollower::follow(double now, bool& visible)
{
    if (now - lastSample >= (now < hostIsMovingUntil ? fastSampleInterval : sampleInterval)) {
        lastSample = now;
        // Copied before sampling because sampleHost() can overwrite hostRect through bind(). A
        // host that appears or vanishes also counts as movement and keeps the fast sampling going
        // for 0.3 seconds.
        const auto before = hostRect;
        hostRect = sampleHost(now);
        if (before != hostRect) {
            hostIsMovingUntil = now + movingTime;
        }
    }
    // With no host the panel stays where it is and shows only while this program itself is in
    // front.
    if (!hostRect) {
        lastFollowTime.reset();
        visible = ownApplicationInFront();
        return;
    }
    const ScreenRect current = panel.frame();
    const ScreenRect within = area(*hostRect);
    const ScreenRect target = dockValue.visibleFrame(*hostRect, current.size(), within);
    const std::optional<double> elapsed
        = lastFollowTime && panel.isOnScreen() ? std::optional(now - *lastFollowTime) : std::nullopt;
    // The target already lies within the area, but a frame on the way to it may not, so the
    // stepped frame is limited as well.
    const ScreenRect stepped
        = WindowDock::keepVisible(followState.step(current, target, elapsed, panel.backingScaleFactor()), within);
    if (current != stepped) {
        panel.applyManagedFrame(stepped);
    }
    lastFollowTime = now;
    visible = true;
}

void WindowFollower::present(bool visible, double now)
{
    if (!visible && *model.showingOpacity) {
        model.showingOpacity = false;
    }
    // The fade advances even when the panel is to be hidden: p then falls towards 0 over several
    // ticks, and the panel must stay ordered in until it gets there.
    const double p = fade.update(visible, now);
    if (panel.alphaValue() != p) {
        panel.setAlphaValue(p);
    }
    const WindowLevel level = wantedLevel();
    const bool levelChanged = panel.level() != level;
    if (levelChanged) {
        panel.setLevel(level);
        // A new level makes the earlier order meaningless, so the panel is ordered again below.
        dirtyStacking = true;
    }
    if (visible || p > 0) {
        if (level == WindowLevel::floating) {
            // Other windows raised over a floating panel do not stay above it: it is re-raised
            // whenever the stacking changed.
            if (levelChanged || dirtyStacking || !panel.isOnScreen()) {
                panel.orderFrontRegardless();
                dirtyStacking = false;
            }
        } else if (boundWindow != 0 && (dirtyStacking || !panel.isOnScreen())) {
            panel.orderAbove(boundWindow);
            dirtyStacking = false;
        } else if (boundWindow == 0 && !panel.isOnScreen()) {
            // With no host to sit above, it comes up in front, as any window that opens, and then
            // lets others be raised over it.
            panel.orderFrontRegardless();
            dirtyStacking = false;
        }
    }
    model.setPresented(visible);
    // Equal values mean the two are out of step: a visible panel takes mouse events, while one
    // fading out lets clicks through.
    if (panel.ignoresMouseEvents() == visible) {
        panel.setIgnoresMouseEvents(!visible);
    }
    if (!visible && p == 0 && panel.isOnScreen()) {
        panel.orderOut();
    }
}

WindowLevel WindowFollower::wantedLevel() const
{
    // A host that fills its screen calls for the floating level whatever the fade says, but only
    // while the panel follows it.
    if (*model.followsWindow && hostRect && covers(*hostRect, screenContaining(*hostRect).frame)) {
        return WindowLevel::floating;
    }
    return fade.needsFloating(*model.followsWindow, *model.onlyForeground) ? WindowLevel::floating
                                                                           : WindowLevel::normal;
}

} // namespace orvane
