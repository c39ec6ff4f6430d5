/*
 * Pins the arithmetic behind the panel's share bars, its opacity label and its backdrop. An
 * opacity is clamped into a density, from which the alphas of a material layer and a tint layer
 * follow. The kind of surface then decides how an opacity turns into a density.
 */
#include "panel/PanelMeasures.h"

#include "panel/BackdropDensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

TEST(PanelMeasuresTest, ShareFractionStaysWithinTheTrack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        double total;
        double fraction;
    };
    // A negative value gives 0, one above the total gives 1, and a total that is zero, negative or
    // undefined gives 0 instead of a bad division. Infinity over infinity is itself undefined and
    // gives 0 as well.
    const Case cases[] {
        {25, 100, 0.25}, {0, 100, 0},   {-5, 100, 0}, {150, 100, 1},           {5, 0, 0},
        {5, -1, 0},      {nan, 100, 0}, {5, nan, 0},  {infinity, infinity, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelMeasures::shareFraction(c.value, c.total), c.fraction) << c.value << " / " << c.total;
    }
    EXPECT_EQ(PanelMeasures::shareBarFill(200, 0), 3);
    // 1% of 200 is 2, which is raised to the least fill of 3; an empty share gets that too.
    EXPECT_EQ(PanelMeasures::shareBarFill(200, 0.01), 3);
    EXPECT_EQ(PanelMeasures::shareBarFill(200, 0.5), 100);
    EXPECT_EQ(PanelMeasures::shareBarFill(200, 1), 200);
}

TEST(PanelMeasuresTest, OpacityPercentageRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(PanelMeasures::opacityPercentage(0), "0%");
    EXPECT_EQ(PanelMeasures::opacityPercentage(1), "100%");
    EXPECT_EQ(PanelMeasures::opacityPercentage(0.9), "90%");
    // 12.5 goes up to 13, where rounding halves to even would give 12.
    EXPECT_EQ(PanelMeasures::opacityPercentage(0.125), "13%");
    EXPECT_EQ(PanelMeasures::opacityPercentage(0.124), "12%");
    EXPECT_EQ(PanelMeasures::opacityPercentage(0.335), "34%");
}

TEST(PanelMeasuresTest, BackdropMaterialAndTintFollowTheDensity)
{
    struct Case
    {
        double value;
        double density;
        double material;
        bool hidden;
        double tint;
    };
    // At 0.45 the material is 0.45 / 0.9 = 0.5 and the tint 0.45 × 0.22 = 0.099. Past 0.9 the
    // material stays at 1 and the tint climbs the rest of the way: 0.95 is halfway between 0.198
    // and 1, hence 0.599.
    const Case cases[] {
        {0, 0, 0, true, 0},          {0.45, 0.45, 0.5, false, 0.099},
        {0.9, 0.9, 1, false, 0.198}, {0.95, 0.95, 1, false, 0.599},
        {1, 1, 1, false, 1.0},       {-0.5, 0, 0, true, 0},
        {1.7, 1, 1, false, 1.0},
    };
    for (const Case& c : cases) {
        const BackdropDensity backdrop = BackdropDensity::clamped(c.value);
        EXPECT_EQ(backdrop.density, c.density) << c.value;
        EXPECT_NEAR(backdrop.materialAlpha(), c.material, 1e-12) << c.value;
        EXPECT_EQ(backdrop.materialHidden(), c.hidden) << c.value;
        EXPECT_NEAR(backdrop.tintAlpha(), c.tint, 1e-12) << c.value;
    }
    EXPECT_EQ(BackdropDensity().density, 0.9);
}

TEST(PanelMeasuresTest, WithoutBlurTheBackdropIsDenserAndAnOpaqueWindowIsSolid)
{
    struct Case
    {
        double opacity;
        double blurred;
        double unblurred;
    };
    // Up to the default the unblurred backdrop spans clear to solid; the combined cover of
    // material and tint is what keeps the text of the windows behind from reading through.
    const Case cases[] {{0, 0, 0}, {0.45, 0.45, 0.5}, {0.9, 0.9, 1}, {1, 1, 1}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(BackdropDensity::shown(c.opacity, BackdropSurface::blurred).density, c.blurred) << c.opacity;
        EXPECT_DOUBLE_EQ(BackdropDensity::shown(c.opacity, BackdropSurface::unblurred).density, c.unblurred)
            << c.opacity;
        // An opaque surface ignores the opacity: even 0 and -1 give a density of 1.
        EXPECT_EQ(BackdropDensity::shown(c.opacity, BackdropSurface::opaque).density, 1) << c.opacity;
    }
    // With blur the same opacity has a tint of just 0.198.
    EXPECT_EQ(BackdropDensity::shown(0.9, BackdropSurface::unblurred).tintAlpha(), 1) << "solid at the default";
}

} // namespace
} // namespace orvane
