/*
 * Tests the placing of a panel beside a host window, with y growing upward so that a frame's y is
 * its bottom edge. The ideal place follows from an edge and an alignment; visibleFrame may then
 * flip it to the opposite edge or move it into the screen. Snapping goes the other way, from a
 * dropped frame to the dock that would put the panel near there. Holding the top edge lets a
 * height change act at the bottom. The expected numbers rest on a default gap of 10 points.
 */
#include "panel/WindowDock.h"

#include "support/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace orvane {
namespace {

using testing::sameRect;

constexpr ScreenRect screen {0, 0, 1920, 1080};
// Spans x 100 to 900 and y 200 to 800, which leaves the panel 600 − 300 = 300 points of vertical
// play and 800 − 280 = 520 of horizontal play.
constexpr ScreenRect host {100, 200, 800, 600};
constexpr ScreenSize panel {280, 300};

TEST(WindowDockTest, FramePlacesThePanelOnEachEdgeAtItsAlignment)
{
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    // "right, low" gives x = 900 + 10 and y = 200 + 0.15 × 300 = 245. A held top is measured
    // against the host's full height instead: 200 + 0.9 × 600 = 740, less the panel's 300, gives
    // 440. It is not clamped to 1, so 1.2 puts the top at 920.
    const struct
    {
        const char* name;
        WindowDock dock;
        ScreenRect expected;
    } cases[] = {
        {"right, low", {DockEdge::right, 0.15, std::nullopt}, {910, 245, 280, 300}},
        {"right, top held at 0.9", {DockEdge::right, 0.15, 0.9}, {910, 440, 280, 300}},
        {"right, top held above the host", {DockEdge::right, 0, 1.2}, {910, 620, 280, 300}},
        {"left, bottoms aligned", {DockEdge::left, 0, std::nullopt}, {-190, 200, 280, 300}},
        {"left, tops aligned", {DockEdge::left, 1, std::nullopt}, {-190, 500, 280, 300}},
        {"top, lefts aligned", {DockEdge::top, 0, std::nullopt}, {100, 810, 280, 300}},
        {"top, rights aligned", {DockEdge::top, 1, std::nullopt}, {620, 810, 280, 300}},
        {"top ignores a top alignment", {DockEdge::top, 0.5, 0.9}, {360, 810, 280, 300}},
        {"bottom, centred", {DockEdge::bottom, 0.5, std::nullopt}, {360, -110, 280, 300}},
        {"above 1 acts as 1", {DockEdge::left, 1.4, std::nullopt}, {-190, 500, 280, 300}},
        {"below 0 acts as 0", {DockEdge::bottom, -2, std::nullopt}, {100, -110, 280, 300}},
        {"undefined acts as 0", {DockEdge::right, undefined, std::nullopt}, {910, 200, 280, 300}},
    };
    for (const auto& item : cases) {
        EXPECT_TRUE(sameRect(item.dock.frame(host, panel), item.expected)) << item.name;
    }
}

TEST(WindowDockTest, FrameOfAPanelLargerThanItsHostIgnoresTheAlignment)
{
    const ScreenRect small {100, 200, 200, 250};
    // The play is negative here, 250 − 300 vertically, and counts as 0: the panel starts at the
    // host's bottom or left edge whatever the alignment.
    for (double alignment : {0.0, 0.5, 1.0}) {
        const WindowDock side {DockEdge::right, alignment, std::nullopt};
        EXPECT_EQ(side.frame(small, panel), (ScreenRect {310, 200, 280, 300})) << alignment;
        const WindowDock top {DockEdge::top, alignment, std::nullopt};
        EXPECT_EQ(top.frame(small, panel), (ScreenRect {100, 460, 280, 300})) << alignment;
    }
    const WindowDock noGap {DockEdge::right, 0, std::nullopt};
    EXPECT_EQ(noGap.frame(small, panel, 0), (ScreenRect {300, 200, 280, 300}));
}

TEST(WindowDockTest, VisibleFrameFlipsOnlyWhenTheOtherSideFitsAndStaysInTheArea)
{
    // A host that ends at 1920 has no room on its right, so the panel goes to 1120 − 10 − 280 =
    // 830. Just the docked direction decides a flip: the held top gives y = 20 + 60 − 300 = −220,
    // which is mended by moving up to 0.
    const struct
    {
        const char* name;
        WindowDock dock;
        ScreenRect host;
        ScreenRect expected;
    } cases[] = {
        {"fits where asked", {DockEdge::right, 0, std::nullopt}, host, {910, 200, 280, 300}},
        {"host at the right edge flips left",
         {DockEdge::right, 0, std::nullopt},
         {1120, 100, 800, 600},
         {830, 100, 280, 300}},
        {"host at the left edge flips right",
         {DockEdge::left, 1, std::nullopt},
         {0, 100, 800, 600},
         {810, 400, 280, 300}},
        {"host at the top flips below", {DockEdge::top, 0, std::nullopt}, {500, 480, 800, 600}, {500, 170, 280, 300}},
        {"neither side fits: pushed back in on its own side",
         {DockEdge::right, 0.5, std::nullopt},
         {0, 100, 1920, 600},
         {1640, 250, 280, 300}},
        {"held top below the screen: no flip, moved up",
         {DockEdge::right, 0, 0.1},
         {100, 20, 800, 600},
         {910, 0, 280, 300}},
    };
    for (const auto& item : cases) {
        EXPECT_TRUE(sameRect(item.dock.visibleFrame(item.host, panel, screen), item.expected)) << item.name;
    }
}

TEST(WindowDockTest, KeepVisibleMovesWithoutResizing)
{
    // The area ends at x 1008 and y 808, so a 280 × 300 panel gets at most x 728 and y 508. A
    // panel too large for it is pinned at the low side and sticks out at the far one.
    const ScreenRect area {8, 8, 1000, 800};
    const struct
    {
        const char* name;
        ScreenRect frame;
        ScreenRect expected;
    } cases[] = {
        {"inside", {100, 100, 280, 300}, {100, 100, 280, 300}},
        {"touching every limit", {8, 8, 1000, 800}, {8, 8, 1000, 800}},
        {"off the left", {-50, 100, 280, 300}, {8, 100, 280, 300}},
        {"off the right", {900, 100, 280, 300}, {728, 100, 280, 300}},
        {"off the bottom", {100, -400, 280, 300}, {100, 8, 280, 300}},
        {"off the top", {100, 700, 280, 300}, {100, 508, 280, 300}},
        {"off a corner", {2000, 2000, 280, 300}, {728, 508, 280, 300}},
        {"wider than the area", {300, 100, 1200, 300}, {8, 100, 1200, 300}},
        {"taller than the area", {100, 300, 280, 900}, {100, 8, 280, 900}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(WindowDock::keepVisible(item.frame, area), item.expected) << item.name;
    }
}

TEST(WindowDockTest, PreservingTopHoldsTheTopEdgeOfSideDocksThroughAHeightChange)
{
    const WindowDock right {DockEdge::right, 0.15, std::nullopt};
    const ScreenRect before = right.frame(host, panel);
    const WindowDock kept = right.preservingTop(before, host);
    ASSERT_TRUE(kept.topAlignment);
    EXPECT_NEAR(*kept.topAlignment, (545.0 - 200.0) / 600.0, 1e-12);
    EXPECT_EQ(kept.edge, DockEdge::right);
    EXPECT_EQ(kept.alignment, 0.15);
    // The top was 245 + 300 = 545, held as 345 / 600 = 0.575. At a height of 340 the bottom
    // therefore drops to 205.
    const ScreenRect after = kept.frame(host, {280, 340});
    EXPECT_NEAR(after.maxY(), before.maxY(), 1e-9);

    const WindowDock top {DockEdge::top, 0.5, std::nullopt};
    EXPECT_EQ(top.preservingTop({360, 810, 280, 300}, host), top);

    // A host without height must not divide by zero.
    const WindowDock flat = right.preservingTop({910, 245, 280, 300}, {100, 200, 800, 0});
    // A height of 0 is divided by as if it were 1: (545 − 200) / 1 = 345.
    EXPECT_EQ(flat.topAlignment, 345);
}

TEST(WindowDockTest, SnapTakesTheNearestEdgeWithinTheDistance)
{
    // Room on every side, so no candidate is flipped or moved.
    const ScreenRect roomy {-1000, -1000, 4000, 4000};
    // The alignment is recovered from the dropped position: (350 − 200) / 300 = 0.5. The right
    // candidate then stands at x = 910, exactly 26 from 936, and the limit itself still counts. At
    // y 520 the ratio would be 1.07, hence the clamp.
    const struct
    {
        const char* name;
        ScreenRect panel;
        std::optional<WindowDock> expected;
    } cases[] = {
        {"exactly 26 from the right candidate", {936, 350, 280, 300}, WindowDock {DockEdge::right, 0.5, std::nullopt}},
        {"just beyond 26", {936.01, 350, 280, 300}, std::nullopt},
        {"near the left edge", {-180, 200, 280, 300}, WindowDock {DockEdge::left, 0, std::nullopt}},
        {"above the host's top: alignment clamped to 1",
         {915, 520, 280, 300},
         WindowDock {DockEdge::right, 1, std::nullopt}},
        {"near the bottom edge", {620, -100, 280, 300}, WindowDock {DockEdge::bottom, 1, std::nullopt}},
        {"far from every edge", {400, 400, 280, 300}, std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(WindowDock::snap(item.panel, host, roomy), item.expected) << item.name;
    }
    EXPECT_FALSE(WindowDock::snap({936, 350, 280, 300}, host, roomy, 20));
}

TEST(WindowDockTest, SnapTiesGoToTheLaterEdge)
{
    // Host narrower than 32 points: the left and right candidates are both 25 points away.
    const ScreenRect narrow {100, 100, 10, 600};
    // The left candidate has x = 70 and the right one x = 120, with the panel at 95 between them.
    const auto sides = WindowDock::snap({95, 300, 20, 50}, narrow, screen);
    ASSERT_TRUE(sides);
    EXPECT_EQ(sides->edge, DockEdge::right);

    const ScreenRect flat {100, 300, 600, 10};
    // The top candidate has y = 320 and the bottom one y = 270, each 25 from 295.
    const auto ends = WindowDock::snap({300, 295, 50, 20}, flat, screen);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->edge, DockEdge::bottom);
}

TEST(WindowDockTest, SnapOfAPanelTallerThanItsHostAlignsAtZero)
{
    const ScreenRect shortHost {100, 200, 800, 200};
    // With 200 − 300 points of play there is no usable ratio, so the alignment becomes 0.
    EXPECT_EQ(WindowDock::snap({915, 190, 280, 300}, shortHost, screen),
              (WindowDock {DockEdge::right, 0, std::nullopt}));
}

TEST(WindowDockTest, SnapKeepsTheTriedEdgeWhenItsCandidateFlipped)
{
    // The host touches the screen's right edge, so the right candidate lands on the left side too
    // and wins the tie; placing the result flips it the same way.
    const ScreenRect atRightEdge {1120, 100, 800, 600};
    const ScreenRect dropped {835, 250, 280, 300};
    // Both side candidates stand at {830, 250}, 5 points from the drop.
    const auto dock = WindowDock::snap(dropped, atRightEdge, screen);
    ASSERT_TRUE(dock);
    EXPECT_EQ(*dock, (WindowDock {DockEdge::right, 0.5, std::nullopt}));
    EXPECT_EQ(dock->visibleFrame(atRightEdge, dropped.size(), screen), (ScreenRect {830, 250, 280, 300}));
}

} // namespace
} // namespace orvane
