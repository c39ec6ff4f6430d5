/*
 * Handles the placements a user causes: resizing the panel to its content, dropping it after a
 * drag, and attaching it to a chosen host window. While a host is followed, the frame comes from
 * dockValue, and panel.applyManagedFrame puts it on screen. beginManualDrag and endManualDrag
 * bracket a drag, and refreshSize does nothing between them. The ids that attachmentTargets hands
 * out are looked up again by attach, so a window may have gone in the meantime.
 */
#include "model/MeterModel.h"
#include "model/Settings.h"
#include "panel/OrvaneLayout.h"
#include "panel/PanelOrigin.h"
#include "panel/WindowFollower.h"
#include "panel/WindowSnapResult.h"
#include "platform/AgentApplicationIds.h"
#include "platform/ApplicationActivation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace orvane {

void WindowFollower::refreshSize()
{
    if (dragging) {
        return;
    }
    const double scale = panel.backingScaleFactor();
    double height = panel.fittingContentHeight().value_or(defaultContentHeight);
    // Rounds up to a whole device pixel: at scale 2 a height of 100.3 becomes 201 pixels, or 100.5
    // points. The floor of 1 keeps an empty content from giving a zero height.
    height = std::ceil(std::max(height, 1.0) * scale) / scale;
    const ScreenSize wanted {OrvaneLayout::panelWidth, height};
    const ScreenRect current = panel.frame();
    // A difference of up to one point counts as the same size, so the frame is left alone and only
    // the stacking is brought up to date.
    if (std::abs(current.width - wanted.width) <= 1 && std::abs(current.height - wanted.height) <= 1) {
        dirtyStacking = true;
        update();
        return;
    }
    // The top edge stays where it is; the panel grows or shrinks downwards.
    ScreenRect resized {current.x, current.maxY() - wanted.height, wanted.width, wanted.height};
    if (*model.followsWindow && hostRect) {
        // The dock must be adjusted from the old frame before the new frame is computed from it.
        // The saved setting mirrors topAlignment and is removed when there is none, so no stale
        // value stays behind.
        dockValue = dockValue.preservingTop(current, *hostRect);
        if (dockValue.topAlignment) {
            Settings::dockTopAlignment.save(*services.defaults, *dockValue.topAlignment);
        } else {
            Settings::dockTopAlignment.remove(*services.defaults);
        }
        resized = dockValue.visibleFrame(*hostRect, wanted, area(*hostRect));
    }
    panel.applyManagedFrame(resized);
    lastFollowTime.reset();
    dirtyStacking = true;
    update();
}

void WindowFollower::beginManualDrag()
{
    dragging = true;
}

void WindowFollower::endManualDrag()
{
    dragging = false;
    const auto hosts = eligibleWindows(true);
    std::vector<WindowSnapTarget> targets;
    targets.reserve(hosts.size());
    for (const auto& window : hosts) {
        targets.push_back({window.identity.windowID, window.frame, area(window.frame)});
    }
    const ScreenRect dropped = panel.frame();
    const auto snapped = WindowSnapResult::closest(dropped, targets);
    // The snap result carries only an id, so its window is found again in the same list. The end
    // iterator covers both no snap and no match.
    const auto window = snapped
        ? std::find_if(hosts.begin(), hosts.end(),
                       [&](const HostWindow& candidate) { return candidate.identity.windowID == snapped->id; })
        : hosts.end();
    if (window != hosts.end()) {
        dockValue = snapped->dock;
        model.setFollowsWindow(true);
        bind(*window);
        if (panel.frame() != snapped->frame) {
            panel.applyManagedFrame(snapped->frame);
        }
        Settings::dockEdge.save(*services.defaults, std::string(DockEdges::rawValue(dockValue.edge)));
        Settings::dockAlignment.save(*services.defaults, dockValue.alignment);
        Settings::dockTopAlignment.remove(*services.defaults);
    } else {
        // Dropped out of reach of the targets, the panel becomes free; dockValue and the saved
        // dock settings stay as they were.
        model.setFollowsWindow(false);
    }
    lastFollowTime.reset();
    dirtyStacking = true;
    // Saved after any snap has moved the panel, so the stored origin is the final one.
    Settings::panelOrigin.save(*services.defaults, PanelOrigin::text(panel.frame().origin()));
    if (model.onChange) {
        model.onChange();
    }
}

std::vector<AttachmentTarget> WindowFollower::attachmentTargets() const
{
    std::vector<HostWindow> windows = eligibleWindows(true);
    std::set<std::string> bundles;
    for (const auto& window : windows) {
        bundles.insert(window.identity.bundleIdentifier);
    }
    // An application with no window on screen still offers its first one.
    for (auto& window : eligibleWindows(false)) {
        // The insertion succeeds only for the first window of a bundle not yet listed, so an
        // application adds at most one window here.
        if (bundles.insert(window.identity.bundleIdentifier).second) {
            windows.push_back(std::move(window));
        }
    }
    std::vector<AttachmentTarget> targets;
    std::map<std::string, int> occurrences;
    for (const auto& window : windows) {
        const AgentHostIdentity& identity = window.identity;
        const std::string base = identity.bundleIdentifier == AgentApplicationIds::codex ? "Codex" : identity.name;
        std::string label = base;
        if (!identity.title.empty() && identity.title != base) {
            label += " — " + identity.title;
        }
        // Labels are counted in full before any is numbered, because the first of several equal
        // labels gets a number too: two windows labelled "A" become "A (1)" and "A (2)", while a
        // unique label stays bare.
        ++occurrences[label];
        targets.push_back({identity.windowID, std::move(label)});
    }
    std::map<std::string, int> counted;
    for (auto& target : targets) {
        if (occurrences[target.title] > 1) {
            const int number = ++counted[target.title];
            target.title += " (" + std::to_string(number) + ")";
        }
    }
    return targets;
}

void WindowFollower::attach(std::uint32_t id)
{
    // Searches the wider list, since attachmentTargets also offers windows that are not on screen.
    // An unknown id returns before anything is changed.
    const auto windows = eligibleWindows(false);
    const auto window = std::find_if(windows.begin(), windows.end(),
                                     [&](const HostWindow& candidate) { return candidate.identity.windowID == id; });
    if (window == windows.end()) {
        return;
    }
    const double now = services.uptime();
    model.setShowPanel(true);
    model.setFollowsWindow(true);
    bind(*window);
    pendingAttachment = PendingAttachment {window->identity.bundleIdentifier, id, now + attachmentTime};
    lastFollowTime.reset();
    dirtyStacking = true;
    const ScreenRect current = panel.frame();
    const ScreenRect placed = dockValue.visibleFrame(window->frame, current.size(), area(window->frame));
    if (current != placed) {
        panel.applyManagedFrame(placed);
    }
    services.activation->activate(window->identity.processID);
    if (model.onChange) {
        model.onChange();
    }
    update();
}

} // namespace orvane
