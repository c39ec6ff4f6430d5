/*
 * Checks how a typography turns a size and a weight into a font description. The weight chooses
 * one of three slots, the slot chooses a face, and a face with a weight axis also gets a wght
 * setting. Where only the choice counts, faces carry just a family name; real fonts are loaded for
 * the axis test.
 */
#include "host/HostTypography.h"

#include "platform/linux/FreeTypeFonts.h"
#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

FontFace named(const std::string& family)
{
    FontFace face;
    face.family = family;
    return face;
}

TEST(HostTypographyTest, EqualExactlyWhenTheIdentitiesAre)
{
    const HostTypography one {"key", {named("A")}};
    // Name and number of faces differ, yet the two are equal. Whoever builds a typography must
    // therefore give different faces different identities.
    EXPECT_EQ(one, (HostTypography {"key", {named("B"), named("C")}}));
    EXPECT_NE(one, (HostTypography {"other", {named("A")}}));
    EXPECT_EQ(HostTypography::system().identity, "system");
    EXPECT_TRUE(HostTypography::system().faces.empty());
}

// Weights below medium share slot 0, medium has slot 1, semibold and heavier share slot 2. A slot
// beyond the last face falls back to that face: bold wants slot 2, and with two faces it gets
// index 1, Medium.
TEST(HostTypographyTest, PicksTheFaceOfTheWeightSlot)
{
    const HostTypography one {"one", {named("Regular")}};
    const HostTypography two {"two", {named("Regular"), named("Medium")}};
    const HostTypography three {"three", {named("Regular"), named("Medium"), named("Semibold")}};
    const struct
    {
        FontWeight weight;
        int slot;
        const char* ofTwo;
        const char* ofThree;
    } cases[] = {
        {FontWeight::thin, 0, "Regular", "Regular"},     {FontWeight::light, 0, "Regular", "Regular"},
        {FontWeight::regular, 0, "Regular", "Regular"},  {FontWeight::medium, 1, "Medium", "Medium"},
        {FontWeight::semibold, 2, "Medium", "Semibold"}, {FontWeight::bold, 2, "Medium", "Semibold"},
        {FontWeight::black, 2, "Medium", "Semibold"},
    };
    for (const auto& item : cases) {
        const auto weight = static_cast<int>(item.weight);
        EXPECT_EQ(one.nsFont(13, item.weight).face->family, "Regular") << weight;
        EXPECT_EQ(two.nsFont(13, item.weight).face->family, item.ofTwo) << weight;
        const FontDescription font = three.nsFont(13, item.weight);
        EXPECT_EQ(font.face->family, item.ofThree) << weight;
        EXPECT_EQ(font.weightSlot, item.slot) << weight;
        // The requested weight is kept as given: black is drawn with the Semibold face but still
        // reported as black.
        EXPECT_EQ(font.weight, item.weight);
        EXPECT_EQ(font.size, 13);
        // Faces without a weight axis are used as they are.
        EXPECT_TRUE(font.variations.empty());
        EXPECT_TRUE(font.features.empty());
    }
}

TEST(HostTypographyTest, MovesAVariableFaceAlongItsWeightAxis)
{
    const FreeTypeFonts fonts;
    const auto inter = fonts.face(testing::readFile(testing::interFile));
    const auto dejaVu = fonts.face(testing::readFile(testing::dejaVuSansFile));
    // Loading can fail, so both results are checked before they are dereferenced.
    ASSERT_TRUE(inter && dejaVu);
    const HostTypography variable {"variable", {*inter}};
    const HostTypography fixed {"fixed", {*dejaVu}};
    const struct
    {
        FontWeight weight;
        // The axis follows the slot, not the exact weight: light shares regular's 400 and bold
        // shares semibold's 600.
        double wght;
    } cases[] = {
        {FontWeight::light, 400},    {FontWeight::regular, 400}, {FontWeight::medium, 500},
        {FontWeight::semibold, 600}, {FontWeight::bold, 600},
    };
    for (const auto& item : cases) {
        const FontDescription font = variable.nsFont(12, item.weight);
        EXPECT_EQ(font.variations, (std::vector<FontDescription::Variation> {{"wght", item.wght}}))
            << static_cast<int>(item.weight);
        // Moving along the axis leaves the font data as it was; only the setting in the
        // description changes.
        EXPECT_EQ(font.face->data, inter->data);
        EXPECT_TRUE(fixed.nsFont(12, item.weight).variations.empty());
    }
}

TEST(HostTypographyTest, MonospacedDigitsJoinTheFacesOwnFeatures)
{
    const FontDescription system = HostTypography::system().nsFont(11, FontWeight::semibold, true);
    // Without faces there is nothing to pick, but size, weight and the digit feature still reach
    // the description.
    EXPECT_FALSE(system.face);
    EXPECT_EQ(system.size, 11);
    EXPECT_EQ(system.weight, FontWeight::semibold);
    EXPECT_EQ(system.features, (std::vector<FontFace::Feature> {{"tnum", 1}}));
    EXPECT_TRUE(HostTypography::system().nsFont(11).features.empty());

    const HostTypography styled {"styled", {named("A").withFeatures({{"ss01", 1}})}};
    // The order is part of the comparison: the face's own features first, tnum after them.
    EXPECT_EQ(styled.nsFont(11, FontWeight::regular, true).features,
              (std::vector<FontFace::Feature> {{"ss01", 1}, {"tnum", 1}}));
    // The digit feature goes into the description, not the stored face, so the next call without
    // it sees ss01 alone.
    EXPECT_EQ(styled.nsFont(11).features, (std::vector<FontFace::Feature> {{"ss01", 1}}));
}

} // namespace
} // namespace orvane
