/*
 * Checks the "{x, y}" text form of a panel position, both written and read back.
 */
#include "panel/PanelOrigin.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(PanelOriginTest, ThePointTextRoundTripsAndAnythingElseReadsLeniently)
{
    EXPECT_EQ(PanelOrigin::text({100, 100}), "{100, 100}");
    EXPECT_EQ(PanelOrigin::text({-12.5, 840.25}), "{-12.5, 840.25}");
    EXPECT_EQ(PanelOrigin::parse(PanelOrigin::text({-12.5, 840.25})), (ScreenPoint {-12.5, 840.25}));
    struct Case
    {
        const char* text;
        ScreenPoint point;
    };
    // A coordinate that is absent or unreadable becomes 0 on its own: "{1e400, 3}" overflows a
    // double in x yet keeps y = 3.
    const Case cases[] = {
        {"{320,  48}", {320, 48}}, {"{7}", {7, 0}}, {"", {0, 0}}, {"panel", {0, 0}}, {"{1e400, 3}", {0, 3}},
    };
    for (const auto& [text, point] : cases) {
        EXPECT_EQ(PanelOrigin::parse(text), point) << text;
    }
}

} // namespace
} // namespace orvane
