/*
 * Finds the window the panel belongs to and keeps that binding in memory and in the settings.
 * sampleHost() tries the frontmost application's window, then the bound one, then another
 * supported window on screen, and returns the frame to dock beside, or none. Its candidates pass
 * through hostWindow(), which filters them and looks up their application in a short-lived cache.
 * bind() records the choice and tells the model, while the screen helpers at the end give the area
 * the panel may use.
 */
#include "host/MainWindowRule.h"
#include "host/WindowAgentResolver.h"
#include "model/MeterModel.h"
#include "model/Settings.h"
#include "panel/WindowFollower.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace orvane {
namespace {

// How long a looked-up application stands for its process.
constexpr double applicationLifetime = 1;

double intersectionArea(const ScreenRect& a, const ScreenRect& b)
{
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.x, b.x);
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.y, b.y);
    // Both sides are tested because rectangles apart in both directions give two negative lengths,
    // whose product would look like an overlap.
    return width > 0 && height > 0 ? width * height : 0;
}

} // namespace

std::optional<ScreenRect> WindowFollower::sampleHost(double now)
{
    lastDiscovery = now;
    foreground = frontmostBundle();

    std::optional<std::vector<HostWindow>> onScreen;
    // The list is read at most once per sample, and not at all when the bound window settles the
    // matter. Filling it once also keeps the pointers from firstOf() valid.
    const auto visibleHosts = [&]() -> const std::vector<HostWindow>& {
        if (!onScreen) {
            onScreen = eligibleWindows(true);
        }
        return *onScreen;
    };
    const auto firstOf = [&](const std::string& bundle) -> const HostWindow* {
        const auto& hosts = visibleHosts();
        const auto found = std::find_if(hosts.begin(), hosts.end(), [&](const HostWindow& window) {
            return window.identity.bundleIdentifier == bundle;
        });
        return found == hosts.end() ? nullptr : &*found;
    };

    // The front window of the frontmost application.
    if (*model.followsWindow && !dragging && foreground) {
        if (const HostWindow* front = firstOf(*foreground)) {
            // Compared before bind(), which overwrites boundWindow and host. A different window or
            // process makes the panel jump and be ordered anew.
            if (front->identity.windowID != boundWindow || !host || host->processID != front->identity.processID) {
                lastFollowTime.reset();
                dirtyStacking = true;
            }
            bind(*front);
            return front->frame;
        }
    }

    // The bound window.
    if (boundWindow != 0) {
        const auto entry = services.windowList->window(boundWindow);
        const auto bound = entry ? hostWindow(*entry) : std::nullopt;
        // A binding made in this run needs only an eligible window under its number; one read from
        // the settings must also match the saved process and bundle.
        const bool ownerMatches = bound
            && (!restored
                || (bound->identity.processID == restored->pid
                    && bound->identity.bundleIdentifier == restored->bundle));
        if (ownerMatches) {
            const bool shown = entry->onScreen.value_or(false);
            // With following on and no drag, the step above has already taken such a sibling. This
            // covers the other cases: a restored window that is off screen gives way to one of the
            // same application that is on screen.
            if (restored && !shown && foreground == restored->bundle) {
                if (const HostWindow* sibling = firstOf(restored->bundle)) {
                    bind(*sibling);
                    return sibling->frame;
                }
            }
            bind(*bound);
            // The binding stays, but nothing is shown beside a window that is not on screen.
            return shown ? std::optional(bound->frame) : std::nullopt;
        }
        dropBinding();
    }

    // Any supported window, the frontmost application's first.
    const auto& hosts = visibleHosts();
    if (hosts.empty()) {
        return std::nullopt;
    }
    const HostWindow* chosen = foreground ? firstOf(*foreground) : nullptr;
    const HostWindow taken = chosen != nullptr ? *chosen : hosts.front();
    bind(taken);
    dirtyStacking = true;
    return taken.frame;
}

void WindowFollower::dropBinding()
{
    // hostRect is left alone, as update() and follow() store the result of sampleHost() there.
    boundWindow = 0;
    restored.reset();
    host.reset();
    dirtyStacking = true;
}

void WindowFollower::bind(const HostWindow& window)
{
    const AgentHostIdentity& identity = window.identity;
    // The same window sampled again only confirms the restored owner; settings are written when
    // the window or process changes, or when no host was known yet.
    if (identity.windowID == boundWindow && host && host->processID == identity.processID) {
        restored.reset();
    } else {
        boundWindow = identity.windowID;
        restored.reset();
        Settings::attachedWindowID.save(*services.defaults, identity.windowID);
        Settings::attachedProcessID.save(*services.defaults, identity.processID);
        Settings::attachedBundle.save(*services.defaults, identity.bundleIdentifier);
    }
    hostRect = window.frame;
    if (host == identity) {
        return;
    }
    // Stored before the model is told, so whatever attach() sets off already reads the new
    // identity. The model also hears of a changed identity when window and process stayed the
    // same.
    host = identity;
    model.attach(identity);
}

// Keeps the order of the window list, on which firstOf() and the choice of hosts.front() depend.
std::vector<WindowFollower::HostWindow> WindowFollower::eligibleWindows(bool onScreenOnly) const
{
    std::vector<HostWindow> result;
    for (const auto& entry : services.windowList->windows(onScreenOnly)) {
        if (auto window = hostWindow(entry)) {
            result.push_back(std::move(*window));
        }
    }
    return result;
}

std::optional<WindowFollower::HostWindow> WindowFollower::hostWindow(const WindowInfo& entry) const
{
    // The tests that need only the entry come before the application lookup.
    if (entry.layer != 0 || !entry.ownerProcessID || !entry.bounds) {
        return std::nullopt;
    }
    const ScreenRect& bounds = *entry.bounds;
    if (!MainWindowRule::isMainWindow(bounds)) {
        return std::nullopt;
    }
    const auto owner = application(*entry.ownerProcessID);
    if (!owner || owner->bundleIdentifier.empty()) {
        return std::nullopt;
    }
    AgentHostIdentity identity {entry.number, *entry.ownerProcessID, owner->bundleIdentifier,
                                owner->name.empty() ? owner->bundleIdentifier : owner->name, entry.name.value_or("")};
    if (!WindowAgentResolver::supports(identity)) {
        return std::nullopt;
    }
    return HostWindow {std::move(identity), bounds};
}

std::optional<RunningApplication> WindowFollower::application(std::int32_t processID) const
{
    const double now = services.uptime();
    // Old entries go before the search, so a hit is under a second old and ended processes do not
    // pile up. A failed lookup is kept too: none found at 10.0 is not asked for again before 11.0.
    std::erase_if(applications, [&](const auto& item) { return now - item.second.first >= applicationLifetime; });
    const auto found = applications.find(processID);
    if (found != applications.end()) {
        return found->second.second;
    }
    auto looked = services.workspace->runningApplication(processID);
    applications.emplace(processID, std::pair(now, looked));
    return looked;
}

std::optional<std::string> WindowFollower::frontmostBundle() const
{
    const auto front = services.workspace->frontmostApplication();
    return front && !front->bundleIdentifier.empty() ? std::optional(front->bundleIdentifier) : std::nullopt;
}

bool WindowFollower::ownApplicationInFront() const
{
    // Two missing identifiers count as the same.
    return foreground == services.ownBundle;
}

ScreenInfo WindowFollower::screenContaining(const ScreenRect& rect) const
{
    const auto screens = services.screens->screens();
    if (screens.empty()) {
        return {};
    }
    // The first screen is the answer when the rectangle touches none, and on equal overlap the
    // earlier screen stays. A host with 300 of its 1000 points of width on the first screen and
    // 700 on the second belongs to the second.
    const ScreenInfo* best = &screens.front();
    double bestArea = intersectionArea(rect, best->frame);
    for (const auto& screen : screens) {
        if (const double covered = intersectionArea(rect, screen.frame); covered > bestArea) {
            best = &screen;
            bestArea = covered;
        }
    }
    return *best;
}

ScreenRect WindowFollower::area(const ScreenRect& hostFrame) const
{
    const ScreenRect visible = screenContaining(hostFrame).visibleFrame;
    // The inset comes off both sides: a usable width of 1920 from x 0 becomes 1904 from x 8.
    return {visible.x + areaInset, visible.y + areaInset, visible.width - 2 * areaInset,
            visible.height - 2 * areaInset};
}

} // namespace orvane
