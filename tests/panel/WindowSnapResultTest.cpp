/*
 * Tests which host window a dropped panel docks to and where it ends up, by passing a panel
 * rectangle and a list of targets and reading the id, dock and frame of the optional result.
 */
#include "panel/WindowSnapResult.h"

#include "support/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

constexpr ScreenRect area {8, 8, 2544, 1400};

TEST(WindowSnapResultTest, ADropNearAHostDocksItAndAFarDropDoesNot)
{
    const std::vector<WindowSnapTarget> targets {{7, {100, 200, 800, 600}, area}};
    // The host ends at 100 + 800 = 900 and the docked panel sits 10 beyond it. From x 920 that
    // place is 10 away and the panel snaps; from 940 it is 30 away and it does not.
    const auto near = WindowSnapResult::closest({920, 350, 280, 300}, targets);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->id, 7u);
    EXPECT_EQ(near->dock, (WindowDock {DockEdge::right, 0.5, std::nullopt}));
    EXPECT_EQ(near->frame, (ScreenRect {910, 350, 280, 300}));

    EXPECT_FALSE(WindowSnapResult::closest({940, 350, 280, 300}, targets));
    EXPECT_FALSE(WindowSnapResult::closest({920, 350, 280, 300}, {}));
}

TEST(WindowSnapResultTest, TheNearestTargetWinsAndTheFirstKeepsTies)
{
    // The panel's width plus both gaps apart: right of A and left of B are both 20 points away from
    // a panel at x 930.
    const WindowSnapTarget a {1, {100, 200, 800, 600}, area};
    const WindowSnapTarget b {2, {1240, 200, 800, 600}, area};
    // At 925 the place right of A (910) is 15 away and the one left of B (950) is 25, so A wins
    // though B is listed first; 935 mirrors this.
    const struct
    {
        double x;
        std::vector<WindowSnapTarget> targets;
        std::uint32_t expected;
    } cases[] = {
        {930, {a, b}, 1},
        {930, {b, a}, 2},
        {925, {b, a}, 1},
        {935, {a, b}, 2},
    };
    for (const auto& item : cases) {
        const auto result = WindowSnapResult::closest({item.x, 350, 280, 300}, item.targets);
        ASSERT_TRUE(result) << item.x;
        EXPECT_EQ(result->id, item.expected) << item.x << " first " << item.targets.front().id;
    }
}

} // namespace
} // namespace orvane
