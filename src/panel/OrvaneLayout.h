#pragma once

namespace orvane::OrvaneLayout {

// The panel's metrics in points, shared by the window, the follower and the views.
inline constexpr double panelWidth = 280;
inline constexpr double cornerRadius = 12;
inline constexpr double padding = 14;
inline constexpr double cardRadius = 8;

} // namespace orvane::OrvaneLayout
