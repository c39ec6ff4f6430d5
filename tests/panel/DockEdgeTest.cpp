/*
 * Checks the four dock edges as enum values, as stored words and as opposite pairs.
 */
#include "panel/DockEdge.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(DockEdgeTest, RawValuesRoundTripAndOppositesPair)
{
    const struct
    {
        DockEdge edge;
        const char* raw;
        DockEdge opposite;
    } cases[] = {
        {DockEdge::left, "left", DockEdge::right},
        {DockEdge::right, "right", DockEdge::left},
        {DockEdge::top, "top", DockEdge::bottom},
        {DockEdge::bottom, "bottom", DockEdge::top},
    };
    // The loop indexes allCases by row, so a differing count has to stop the test first. The rows
    // also pin the order left, right, top, bottom.
    ASSERT_EQ(std::size(cases), DockEdges::allCases.size());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& item = cases[index];
        EXPECT_EQ(DockEdges::allCases[index], item.edge) << item.raw;
        EXPECT_EQ(DockEdges::rawValue(item.edge), item.raw);
        EXPECT_EQ(DockEdges::fromRawValue(item.raw), item.edge);
        EXPECT_EQ(DockEdges::opposite(item.edge), item.opposite) << item.raw;
    }
}

TEST(DockEdgeTest, OnlyTheExactLowerCaseWordsAreEdges)
{
    // No trimming and no case folding: " top" and "RIGHT" both give no edge.
    for (const char* raw : {"Left", "RIGHT", " top", "bottom ", "", "center"}) {
        EXPECT_FALSE(DockEdges::fromRawValue(raw)) << "'" << raw << "'";
    }
}

} // namespace
} // namespace orvane
