#pragma once

#include "panel/WindowDock.h"
#include "platform/ScreenRect.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orvane {

// Readable failure messages for the geometry values; found by GoogleTest through ADL.
inline void PrintTo(const ScreenRect& rect, std::ostream* out)
{
    *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << "}";
}

inline void PrintTo(const WindowDock& dock, std::ostream* out)
{
    *out << DockEdges::rawValue(dock.edge) << " at " << dock.alignment;
    if (dock.topAlignment) {
        *out << ", top at " << *dock.topAlignment;
    }
}

namespace testing {

// Rectangles that went through fractions such as 0.15 × 300 match only up to rounding.
inline ::testing::AssertionResult sameRect(const ScreenRect& actual, const ScreenRect& expected)
{
    constexpr double tolerance = 1e-9;
    const auto near = [](double a, double b) { return a - b <= tolerance && b - a <= tolerance; };
    if (near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.width, expected.width)
        && near(actual.height, expected.height)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not "
                                         << ::testing::PrintToString(expected);
}

} // namespace testing
} // namespace orvane
