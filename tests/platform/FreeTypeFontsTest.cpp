/*
 * Checks how FreeTypeFonts describes a face made from bytes, found by family name or taken as a
 * desktop default. A face from bytes carries its data and no file, an installed one a file and no
 * data, and a failed lookup gives an empty result. The expected names depend on the fonts and
 * fontconfig setup of the machine, and the seed test on files beside the fixtures.
 */
#include "platform/linux/FreeTypeFonts.h"

#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::readFile;

TEST(FreeTypeFontsTest, DescribesAFaceMadeFromData)
{
    const FreeTypeFonts fonts;
    const std::string inter = readFile(testing::interFile);
    const auto variable = fonts.face(inter);
    ASSERT_TRUE(variable);
    EXPECT_EQ(variable->family, "Inter");
    EXPECT_EQ(variable->index, 0);
    EXPECT_EQ(variable->weightClass, 400);
    ASSERT_TRUE(variable->data);
    EXPECT_EQ(*variable->data, inter);
    EXPECT_TRUE(variable->file.empty());
    ASSERT_TRUE(variable->hasAxis("wght"));
    // Looks the axis up by tag, so neither the order nor the number of axes matters. The assertion
    // above makes sure the loop finds one.
    for (const auto& axis : variable->axes) {
        if (axis.tag == "wght") {
            EXPECT_EQ(axis.minimum, 100);
            EXPECT_EQ(axis.maximum, 900);
            EXPECT_GE(axis.defaultValue, axis.minimum);
            EXPECT_LE(axis.defaultValue, axis.maximum);
        }
    }

    const auto fixed = fonts.face(readFile(testing::dejaVuSansFile));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->family, "DejaVu Sans");
    EXPECT_EQ(fixed->style, "Book");
    EXPECT_EQ(fixed->weightClass, 400);
    // A font with fixed outlines has no axes at all, where Inter lists at least its weight.
    EXPECT_TRUE(fixed->axes.empty());
    EXPECT_FALSE(fixed->weight);
}

// The fuzzer's seeds are the installed fonts cut down to one glyph: each must still be a face, or the
// fuzzer starts from nothing again.
TEST(FreeTypeFontsTest, TheFontFuzzSeedsAreFaces)
{
    const FreeTypeFonts fonts;
    // ORVANE_FIXTURES is a string literal that the compiler joins to the rest, and the path then
    // climbs out of the fixtures to the folder next to them.
    const std::filesystem::path seeds = ORVANE_FIXTURES "/../fuzz/seeds/FontFace";
    const struct
    {
        const char* file;
        const char* family;
        int weightClass;
        bool variable;
    } cases[] = {
        {"dejavu-sans.ttf", "DejaVu Sans", 400, false},
        {"dejavu-sans-bold-oblique.ttf", "DejaVu Sans", 700, false},
        {"inter-variable.ttf", "Inter", 400, true},
        {"wqy-microhei.ttc", "WenQuanYi Micro Hei", 400, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        const auto face = fonts.face(readFile(seeds / row.file));
        // Ends the whole test at the first seed that is no face, so later rows are not tried; the
        // trace names the file.
        ASSERT_TRUE(face);
        EXPECT_EQ(face->family, row.family);
        EXPECT_EQ(face->weightClass, row.weightClass);
        EXPECT_EQ(face->hasAxis("wght"), row.variable);
    }
}

TEST(FreeTypeFontsTest, DataThatIsNoFontGivesNoFace)
{
    const FreeTypeFonts fonts;
    const std::string dejaVu = readFile(testing::dejaVuSansFile);
    // Covers no bytes, plain text, a real font cut off after 100 bytes and a broken WOFF2. The
    // last passes its length of 8 because the literal contains zero bytes, and without it the
    // string would end after the four letters.
    const std::string cases[] = {
        "",
        "not a font at all",
        dejaVu.substr(0, 100),
        // A WOFF2 signature over nothing the decoder can unpack.
        std::string("wOF2\0\1\0\0", 8) + std::string(64, '\x7f'),
    };
    for (const auto& data : cases) {
        EXPECT_FALSE(fonts.face(data)) << data.size() << " bytes";
    }
}

TEST(FreeTypeFontsTest, FindsInstalledFamiliesByExactName)
{
    const FreeTypeFonts fonts;
    const auto sans = fonts.installed("DejaVu Sans");
    ASSERT_TRUE(sans);
    EXPECT_EQ(sans->family, "DejaVu Sans");
    // Only the folder is compared, which leaves open which of the family's files was picked.
    EXPECT_EQ(sans->file.parent_path(), testing::dejaVuSansFile.parent_path());
    EXPECT_FALSE(sans->data);

    const auto inter = fonts.installed("Inter");
    ASSERT_TRUE(inter);
    EXPECT_TRUE(inter->hasAxis("wght"));

    // fontconfig would happily substitute a near or a default family for each of these.
    for (const char* family : {"dejavu sans", "DejaVuSans", "No Such Family", ""}) {
        // The first name differs only in case and the second only in its missing space, so the
        // match has to be exact in both.
        EXPECT_FALSE(fonts.installed(family)) << family;
    }
}

TEST(FreeTypeFontsTest, GivesTheDesktopDefaults)
{
    const FreeTypeFonts fonts;
    const auto system = fonts.systemFace();
    const auto monospaced = fonts.monospacedFace();
    const auto serif = fonts.serifFace();
    // One assertion guards all three, since each is dereferenced below.
    ASSERT_TRUE(system && monospaced && serif);
    EXPECT_EQ(system->family, "DejaVu Sans");
    EXPECT_EQ(monospaced->family, "DejaVu Sans Mono");
    EXPECT_EQ(serif->family, "DejaVu Serif");
}

} // namespace
} // namespace orvane
