/*
 * Tests the step that moves a followed panel toward its target. Without an elapsed time the step
 * jumps; with one it glides part of the way. The returned frame is rounded to the pixel grid of
 * the scale, while continuousFrame carries the position from one call to the next, so the calls on
 * one state build on each other.
 */
#include "panel/WindowFollowState.h"

#include "support/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(WindowFollowStateTest, AJumpLandsOnTheRoundedTargetAndIsRemembered)
{
    // At scale 2 the grid is half a point: 10.3 × 2 = 20.6 rounds to 21, which gives 10.5. Halves
    // go away from zero, so −2.5 becomes −3.
    const struct
    {
        ScreenRect target;
        double scale;
        ScreenRect expected;
    } cases[] = {
        {{10.3, 20.7, 280, 300}, 1, {10, 21, 280, 300}},
        {{10.5, -2.5, 280, 300}, 1, {11, -3, 280, 300}},
        {{10.3, 20.8, 280, 300}, 2, {10.5, 21, 280, 300}},
        {{-10.25, 20.75, 280, 300}, 2, {-10.5, 21, 280, 300}},
    };
    for (const auto& item : cases) {
        WindowFollowState state;
        EXPECT_EQ(state.step({0, 0, 280, 250}, item.target, std::nullopt, item.scale), item.expected)
            << item.target.x << " at scale " << item.scale;
        EXPECT_EQ(state.continuousFrame, item.expected);
    }
}

TEST(WindowFollowStateTest, TheFirstGlideStartsFromTheCurrentFrame)
{
    WindowFollowState state;
    const ScreenRect frame = state.step({0, 0, 280, 250}, {100, 0, 280, 300}, 1.0 / 60);
    // The size is the target's at once, 300 instead of 250; just the position glides, here to
    // 18.81, shown as 19.
    EXPECT_EQ(frame, (ScreenRect {19, 0, 280, 300}));
    ASSERT_TRUE(state.continuousFrame);
    EXPECT_NEAR(state.continuousFrame->x, 18.81, 0.01);
}

TEST(WindowFollowStateTest, ASlowGlideDoesNotStallOnAPixelBoundary)
{
    // Each step moves a small fraction of a pixel; restarting from the rounded frame would never
    // leave x = 0.
    WindowFollowState state;
    const ScreenRect target {2, 0, 280, 300};
    ScreenRect frame {0, 0, 280, 300};
    for (int step = 0; step < 400; ++step) {
        const ScreenRect next = state.step(frame, target, 0.001);
        EXPECT_GE(next.x, frame.x);
        frame = next;
    }
    EXPECT_EQ(frame, target);
    // The glide has to end on the target itself, not merely close to it.
    EXPECT_EQ(state.continuousFrame, target);
}

TEST(WindowFollowStateTest, AJumpReplacesTheGlideInProgress)
{
    WindowFollowState state;
    state.step({0, 0, 280, 300}, {100, 0, 280, 300}, 1.0 / 60);
    EXPECT_EQ(state.step({19, 0, 280, 300}, {400.4, 300, 280, 300}, std::nullopt), (ScreenRect {400, 300, 280, 300}));
    // The next glide carries on from the jump, not from the frame the caller passes.
    EXPECT_EQ(state.step({0, 0, 280, 300}, {400.4, 300, 280, 300}, 1.0 / 60), (ScreenRect {400, 300, 280, 300}));
}

} // namespace
} // namespace orvane
