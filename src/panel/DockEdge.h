#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The side of a host window that the panel sits on.
enum class DockEdge { left, right, top, bottom };

namespace DockEdges {

// Also the order in which a snap tries the edges.
inline constexpr std::array<DockEdge, 4> allCases {DockEdge::left, DockEdge::right, DockEdge::top, DockEdge::bottom};

// "left", "right", "top" or "bottom": the form stored in the settings.
std::string_view rawValue(DockEdge edge);
// Exactly one of the four words, case-sensitive; anything else is no edge.
std::optional<DockEdge> fromRawValue(std::string_view raw);
DockEdge opposite(DockEdge edge);
// Left and right docks run along the host's height, top and bottom docks along its width.
bool isSide(DockEdge edge);

} // namespace DockEdges
} // namespace orvane
