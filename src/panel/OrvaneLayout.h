#pragma once

namespace orvane::OrvaneLayout {

// The panel's measures in points, shared by the views, the window and the follower.
inline constexpr double panelWidth = 280;
inline constexpr double cornerRadius = 12;
inline constexpr double padding = 14;
inline constexpr double cardRadius = 8;

} // namespace orvane::OrvaneLayout
