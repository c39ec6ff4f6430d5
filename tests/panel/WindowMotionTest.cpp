/*
 * Tests window movement as plain arithmetic, from the distance at which a press becomes a drag to
 * the place of a window chasing its target after a given number of seconds, without opening a
 * window or waiting on a clock.
 */
#include "panel/WindowMotion.h"

#include "support/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

TEST(WindowMotionTest, ADragStartsAtFourPoints)
{
    // The straight-line distance counts: 3 and 3 make about 4.24 and start a drag though neither
    // axis reaches 4, while 2.8 and 2.8 make about 3.96 and do not.
    const struct
    {
        ScreenPoint from;
        ScreenPoint to;
        bool expected;
    } cases[] = {
        {{0, 0}, {4, 0}, true},     {{0, 0}, {0, -4}, true},         {{10, 10}, {13, 13}, true},
        {{0, 0}, {3.99, 0}, false}, {{10, 10}, {12.8, 12.8}, false}, {{5, 5}, {5, 5}, false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(WindowMotion::startsDrag(item.from, item.to), item.expected)
            << item.to.x - item.from.x << ", " << item.to.y - item.from.y;
    }
}

TEST(WindowMotionTest, FollowCoversAFifthOfTheWayPerFrameAndTakesTheTargetsSize)
{
    const ScreenRect from {0, 0, 280, 300};
    const ScreenRect to {100, -50, 280, 340};
    const ScreenRect frame = WindowMotion::follow(from, to, 1.0 / 60);
    EXPECT_NEAR(frame.x, 18.81, 0.01);
    EXPECT_NEAR(frame.y, -9.40, 0.01);
    EXPECT_EQ(frame.size(), to.size());

    // Scaling the first step linearly to 60 frames would overshoot to about 1129. Keeping 0.8119
    // of the distance per frame leaves 100 * 0.8119^60, about 0.0004, which meets the tolerance.
    const ScreenRect later = WindowMotion::follow(from, to, 1.0);
    EXPECT_NEAR(later.x, 100, 1e-3);
    EXPECT_NEAR(later.y, -50, 1e-3);
}

TEST(WindowMotionTest, FollowJumpsTheLastQuarterPointAndStandsStillWithoutTime)
{
    const ScreenRect to {100.2, 50, 280, 340};
    // Ordered comparisons with NaN are false, so a check for negative time alone would let it
    // through into the position.
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        ScreenRect from;
        double elapsed;
        ScreenRect expected;
    } cases[] = {
        {"0.2 away jumps", {100, 50, 280, 300}, 0, to},
        {"0.25 away still glides", {99.95, 50, 280, 300}, 0, {99.95, 50, 280, 340}},
        {"negative time keeps the origin", {50, 10, 280, 300}, -1, {50, 10, 280, 340}},
        {"undefined time keeps the origin", {50, 10, 280, 300}, undefined, {50, 10, 280, 340}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(WindowMotion::follow(item.from, to, item.elapsed), item.expected) << item.name;
    }
}

} // namespace
} // namespace orvane
