/*
 * Converts dock edges to their stored words and back, and tells opposite edges and side edges
 * apart. The way back searches the edges by rawValue, so the words are spelled in one place.
 */
#include "panel/DockEdge.h"

namespace orvane::DockEdges {

std::string_view rawValue(DockEdge edge)
{
    switch (edge) {
    case DockEdge::left:
        return "left";
    case DockEdge::right:
        return "right";
    case DockEdge::top:
        return "top";
    case DockEdge::bottom:
        return "bottom";
    }
    // Reached only by a value outside the four enumerators.
    return "right";
}

std::optional<DockEdge> fromRawValue(std::string_view raw)
{
    for (DockEdge edge : allCases) {
        if (rawValue(edge) == raw) {
            return edge;
        }
    }
    return std::nullopt;
}

DockEdge opposite(DockEdge edge)
{
    switch (edge) {
    case DockEdge::left:
        return DockEdge::right;
    case DockEdge::right:
        return DockEdge::left;
    case DockEdge::top:
        return DockEdge::bottom;
    case DockEdge::bottom:
        return DockEdge::top;
    }
    return DockEdge::left;
}

bool isSide(DockEdge edge)
{
    return edge == DockEdge::left || edge == DockEdge::right;
}

} // namespace orvane::DockEdges
