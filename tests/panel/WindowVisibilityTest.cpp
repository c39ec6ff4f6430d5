/*
 * Drives a fade with explicit times, so the tests never wait. A changed wish restarts the fade
 * from the value reached so far, and progress keeps the latest result. The floating rule reads
 * that same state, so a window still fading out counts as visible.
 */
#include "panel/WindowVisibility.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(WindowVisibilityTest, AFadeInFollowsTheSmoothstepAndHoldsAtOne)
{
    WindowVisibility fade;
    EXPECT_EQ(fade.update(true, 0), 0);
    // The fade lasts 0.22, so 0.055 is a quarter of it: 3 * 0.25^2 - 2 * 0.25^3 = 0.15625. Times
    // before and after the fade give its end values.
    const struct
    {
        double at;
        double expected;
    } cases[] = {
        {-0.5, 0}, {0, 0}, {0.055, 0.15625}, {0.11, 0.5}, {0.165, 0.84375}, {0.22, 1}, {5, 1},
    };
    for (const auto& item : cases) {
        EXPECT_NEAR(fade.update(true, item.at), item.expected, 1e-12) << item.at;
        EXPECT_NEAR(fade.progress, item.expected, 1e-12) << item.at;
    }
    EXPECT_TRUE(fade.target);
}

TEST(WindowVisibilityTest, AReversedFadeStartsFromWhereTheOldOneGot)
{
    WindowVisibility fade;
    fade.update(true, 10);
    // The old fade is first brought up to 10.11, its midpoint, and that 0.5 becomes the start of
    // the new one. Halfway through the reversal, at 10.22, half of it is left: 0.25.
    EXPECT_NEAR(fade.update(false, 10.11), 0.5, 1e-12);
    EXPECT_FALSE(fade.target);
    EXPECT_NEAR(fade.startValue, 0.5, 1e-12);
    EXPECT_EQ(fade.startedAt, 10.11);
    EXPECT_NEAR(fade.update(false, 10.22), 0.25, 1e-12);
    // The full fade time counts from the reversal.
    EXPECT_GT(fade.update(false, 10.32), 0);
    EXPECT_EQ(fade.update(false, 10.34), 0);
}

TEST(WindowVisibilityTest, AnUnchangedWishStartsNoFade)
{
    WindowVisibility hidden;
    EXPECT_EQ(hidden.update(false, 1000), 0);
    EXPECT_EQ(hidden.startedAt, 0);

    WindowVisibility shown(1);
    EXPECT_EQ(shown.progress, 1);
    EXPECT_FALSE(shown.target);
    EXPECT_EQ(shown.startValue, 0);
}

TEST(WindowVisibilityTest, FloatingDependsOnFollowingAndTheForegroundRule)
{
    const struct
    {
        bool followsWindow;
        bool onlyForeground;
        bool target;
        double progress;
        bool expected;
    } cases[] = {
        {true, true, false, 0, false}, {true, true, true, 0, true},    {true, true, false, 0.3, true},
        {false, true, false, 0, true}, {false, false, false, 0, true}, {false, false, true, 1, true},
        {true, false, true, 1, false}, {true, false, false, 0, false},
    };
    // A window that does not follow floats in all cases; one that follows without the foreground
    // rule does not. With both set, a true target or progress above 0 decides, so 0.3 on the way
    // out still floats.
    for (const auto& item : cases) {
        WindowVisibility fade(item.progress);
        fade.target = item.target;
        EXPECT_EQ(fade.needsFloating(item.followsWindow, item.onlyForeground), item.expected)
            << item.followsWindow << item.onlyForeground << item.target << " " << item.progress;
    }
}

} // namespace
} // namespace orvane
