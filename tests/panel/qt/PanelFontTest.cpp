#include "panel/qt/PanelFont.h"

#include "host/HostTypography.h"
#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <memory>

namespace orvane {
namespace {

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
    EXPECT_EQ(QFontInfo(regular).family(), "Inter");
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
    EXPECT_FALSE(PanelFont::isDigit("٣")) << "only the digits drawn in cells";
}

} // namespace
} // namespace orvane
