#pragma once

namespace orvane {

// A width and height in screen points.
struct ScreenSize
{
    double width = 0;
    double height = 0;

    bool operator==(const ScreenSize&) const = default;
};

} // namespace orvane
