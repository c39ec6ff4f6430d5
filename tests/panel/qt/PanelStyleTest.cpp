/*
 * Checks how the panel's small parts look and react: ink tints in light and dark, a quiet button
 * that is hovered, pressed or disabled, and a share bar whose fraction changes. Animated values
 * are awaited with QTest::qWaitFor, which keeps the event loop turning until the condition holds
 * or five seconds pass, so the tests fix where an animation ends and not how long it takes.
 */
#include "panel/qt/PanelInk.h"
#include "panel/qt/QuietButton.h"
#include "panel/qt/QuietButtonStyle.h"
#include "panel/qt/ShareBar.h"
#include "panel/qt/SymbolView.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QTest>

namespace orvane {
namespace {

TEST(PanelStyleTest, EveryTintDerivesFromThePrimaryColour)
{
    PanelEnvironment dark;
    dark.dark = true;
    const PanelEnvironment light;
    for (const auto& tint :
         {PanelInk::cardFill, PanelInk::cardStroke, PanelInk::hairline, PanelInk::hover, PanelInk::pressed}) {
        // rgb() leaves out the alpha, so the base colour is compared here and the opacity on its
        // own below.
        EXPECT_EQ(tint(dark).rgb(), QColor(Qt::white).rgb());
        EXPECT_EQ(tint(light).rgb(), QColor(Qt::black).rgb());
        EXPECT_EQ(tint(dark).alphaF(), tint(light).alphaF());
    }
    // QColor stores alpha as an integer, so a value such as 0.12 comes back slightly off and needs
    // a tolerance.
    EXPECT_NEAR(PanelInk::pressed(dark).alphaF(), 0.12, 1e-3);
    EXPECT_NEAR(dark.color(InkRole::secondary).alphaF(), 0.5, 1e-3);
    EXPECT_NEAR(dark.color(InkRole::tertiary).alphaF(), 0.26, 1e-3);
}

// A button outside any layout, which therefore takes its size from its own hint.
struct ShownButton
{
    ShownButton()
        : button(new SymbolView("xmark", 9, FontWeight::semibold, InkRole::primary), QSize(5, 2))
    {
        button.resize(button.sizeHint());
        button.show();
    }

    // Sends the event straight to the button, so hovering does not depend on the real pointer and
    // has been handled on return.
    void enter()
    {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(&button, &event);
    }

    QuietButton button;
};

TEST(PanelStyleTest, AQuietButtonTintsUnderThePointerAndDarkensWhilePressed)
{
    ShownButton shown;
    QuietButtonStyle& style = shown.button.style();
    shown.enter();
    EXPECT_TRUE(style.hovered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return style.hoverAmount() == 1; }, 5000));
    QTest::mousePress(&shown.button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return style.pressAmount() == 1; }, 5000));
    EXPECT_NEAR(style.highlight(PanelEnvironment()).alphaF(), 0.12, 1e-3);
    QTest::mouseRelease(&shown.button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return style.pressAmount() == 0; }, 5000));
    // The pointer never left, so releasing falls back to the hover tint of about 0.07 and not to
    // nothing.
    EXPECT_NEAR(style.highlight(PanelEnvironment()).alphaF(), 0.07, 0.005);
    EXPECT_EQ(shown.button.graphicsEffect(), nullptr);
}

TEST(PanelStyleTest, ADisabledQuietButtonIsHalfOpaqueAndShowsNoHover)
{
    ShownButton shown;
    shown.button.setEnabled(false);
    shown.enter();
    EXPECT_FALSE(shown.button.style().hovered());
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(shown.button.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
    shown.button.setEnabled(true);
    // Enabling removes the effect altogether; it is not kept at full opacity.
    EXPECT_EQ(shown.button.graphicsEffect(), nullptr);
}

TEST(PanelStyleTest, AShareBarNeverShowsLessThanItsStub)
{
    struct Case
    {
        double value;
        double total;
        double fill;
    };
    // On a bar 200 wide, 50 of 100 fills 100 and 150 of 100 stops at the full 200. A zero or
    // negative value, or a total of zero, leaves the stub of 3.
    for (const Case& c :
         {Case {0, 100, 3}, Case {-5, 100, 3}, Case {5, 0, 3}, Case {150, 100, 200}, Case {50, 100, 100}}) {
        // A new bar for each case, so the width never depends on an animation from the share
        // before.
        ShareBar fresh;
        fresh.resize(200, ShareBar::height);
        fresh.setShare(c.value, c.total);
        EXPECT_EQ(fresh.fillWidth(), c.fill) << c.value << " / " << c.total;
    }
}

TEST(PanelStyleTest, AShareBarGlidesToANewShareUnlessMotionIsReduced)
{
    ShareBar bar;
    bar.resize(200, ShareBar::height);
    bar.show();
    bar.setShare(10, 100);
    bar.setShare(60, 100);
    EXPECT_TRUE(bar.animating());
    // The first share was taken at once, so the glide to 0.6 starts from 0.1 and has not yet
    // advanced.
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.animating(); }, 5000));
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.6);

    PanelEnvironment reduced;
    reduced.reduceMotion = true;
    // Set while the bar is at rest, so the next share jumps straight to its value.
    bar.setEnvironment(reduced);
    bar.setShare(20, 100);
    EXPECT_FALSE(bar.animating());
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.2);
}

} // namespace
} // namespace orvane
