/*
 * Holds a panel's window state in plain fields, so the getters return what the setters last wrote.
 * Frame and ordering calls also leave a record, which lets a test check how often a state was
 * requested as well as the final result. Alpha, level and mouse handling keep just their last
 * value.
 */
#pragma once

#include "panel/FollowedPanel.h"

#include <vector>

namespace orvane::testing {

// A panel that only remembers what it was told, and counts the window traffic.
class FakeFollowedPanel final : public FollowedPanel
{
public:
    ScreenRect frame() const override { return currentFrame; }
    void applyManagedFrame(const ScreenRect& frame) override
    {
        currentFrame = frame;
        // Logged even when the frame equals the current one, so a redundant move shows up as an
        // extra entry.
        applied.push_back(frame);
    }
    double alphaValue() const override { return alpha; }
    void setAlphaValue(double value) override { alpha = value; }
    WindowLevel level() const override { return currentLevel; }
    void setLevel(WindowLevel value) override { currentLevel = value; }
    bool isOnScreen() const override { return visible; }
    void orderAbove(std::uint32_t host) override
    {
        visible = true;
        orderedAbove.push_back(host);
    }
    void orderFrontRegardless() override
    {
        visible = true;
        ++frontOrders;
    }
    void orderOut() override
    {
        // Hiding a hidden panel still counts, and orderedAbove keeps its earlier hosts.
        visible = false;
        ++outOrders;
    }
    bool ignoresMouseEvents() const override { return ignoresMouse; }
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse = ignores; }
    double backingScaleFactor() const override { return scale; }
    std::optional<double> fittingContentHeight() override { return contentHeight; }

    ScreenRect currentFrame {0, 0, 280, 300};
    std::vector<ScreenRect> applied;
    double alpha = 0;
    WindowLevel currentLevel = WindowLevel::normal;
    bool visible = false;
    std::vector<std::uint32_t> orderedAbove;
    int frontOrders = 0;
    int outOrders = 0;
    bool ignoresMouse = false;
    double scale = 1;
    std::optional<double> contentHeight = 300;
};

} // namespace orvane::testing
