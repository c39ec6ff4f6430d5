/*
 * Checks how PanelFont turns a FontDescription from HostTypography into a QFont, both for a face
 * the host supplies as bytes and for the system font. The first two tests look at family, size,
 * weight and digit cells. The last lays out mixed Latin and Chinese text and reads its glyph runs,
 * because a QFont only states a request and the runs show which face draws each part.
 */
#include "panel/qt/PanelFont.h"

#include "host/HostTypography.h"
#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <memory>

namespace orvane {
namespace {

// A face held only in memory, with no file set. Its weight axis runs from 100 to 900 with 400 as
// the default.
FontFace interFromData()
{
    FontFace face;
    face.data = std::make_shared<const std::string>(testing::readFile(testing::interFile));
    face.family = "Inter";
    face.axes = {{"wght", 100, 400, 900}};
    return face;
}

TEST(PanelFontTest, AHostFaceGivenAsDataIsRegisteredOnceAndDrawnWith)
{
    const HostTypography host {"test", {interFromData()}};
    const QFont regular = PanelFont::font(host.nsFont(12));
    // QFontInfo reports the font Qt matched, not the one requested, so this fails if the bytes
    // were never registered.
    EXPECT_EQ(QFontInfo(regular).family(), "Inter");
    // pixelSize() is -1 for a font sized in points, so this also fixes the unit.
    EXPECT_EQ(regular.pixelSize(), 12);
    const QFont semibold = PanelFont::font(host.nsFont(26, FontWeight::semibold));
    EXPECT_EQ(semibold.family(), regular.family()) << "the same bytes are one registered family";
    EXPECT_EQ(semibold.weight(), QFont::DemiBold);
}

TEST(PanelFontTest, TheSystemFontAndMonospacedDigits)
{
    const FontDescription digits = HostTypography::system().nsFont(13, FontWeight::medium, true);
    EXPECT_TRUE(PanelFont::monospacedDigits(digits));
    EXPECT_FALSE(PanelFont::monospacedDigits(HostTypography::system().nsFont(13)));
    const QFont font = PanelFont::font(digits);
    EXPECT_EQ(font.weight(), QFont::Medium);
    const QFontMetricsF metrics(font);
    EXPECT_GE(PanelFont::digitCell(metrics), metrics.horizontalAdvance(QChar('1')));
    EXPECT_TRUE(PanelFont::isDigit("7"));
    EXPECT_FALSE(PanelFont::isDigit("."));
    // This is an Arabic-Indic three, which QChar::isDigit would accept.
    EXPECT_FALSE(PanelFont::isDigit("٣")) << "only the digits drawn in cells";
}

// Also run under a Chinese locale (tests/CMakeLists.txt), where fontconfig's generic sans-serif is
// the CJK face with a single weight.
TEST(PanelFontTest, TheSystemFontDrawsLatinTextInItsOwnFaceAndWeightsInEveryLanguage)
{
    const QString text = QString::fromUtf8("12.5 tok/s 今日");
    const qsizetype chinese = text.indexOf(QString::fromUtf8("今"));
    // Empty on the first pass, where value_or compares the face with itself; later passes compare
    // with the weight before.
    std::optional<QString> latinFamily;
    for (FontWeight weight : {FontWeight::regular, FontWeight::semibold, FontWeight::bold}) {
        QTextLayout layout(text, PanelFont::font(HostTypography::system().nsFont(26, weight)));
        layout.beginLayout();
        // Without a line there are no glyph runs to read, and createLine() is only valid between
        // beginLayout() and endLayout().
        layout.createLine();
        layout.endLayout();
        // The first Chinese character is at index 11, so this range is the Latin part with its
        // trailing space.
        const auto latin = layout.glyphRuns(0, static_cast<int>(chinese));
        ASSERT_EQ(latin.size(), 1) << "one face for the digits and letters";
        const QRawFont face = latin.front().rawFont();
        // The face may be up to 100 lighter than asked for, but one with a single regular weight
        // falls short at bold.
        EXPECT_GE(face.weight(), static_cast<int>(weight) - 100) << face.familyName().toStdString();
        EXPECT_EQ(face.familyName().toStdString(), latinFamily.value_or(face.familyName()).toStdString())
            << "one family for every weight";
        latinFamily = face.familyName();
        const auto han = layout.glyphRuns(static_cast<int>(chinese), 2);
        ASSERT_EQ(han.size(), 1);
        EXPECT_NE(han.front().rawFont().familyName().toStdString(), face.familyName().toStdString())
            << "the CJK face serves what the Latin one lacks";
    }
}

} // namespace
} // namespace orvane
