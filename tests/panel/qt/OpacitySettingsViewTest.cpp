/*
 * Checks that OpacitySettingsView and the model's background opacity stay in step in both
 * directions. Slider moves and reset clicks write to the model, while refresh() brings the
 * percentage and the reset button up to date, so the tests call it after each change before
 * reading them.
 */
#include "panel/qt/OpacitySettingsView.h"

#include "model/MeterModel.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/PanelTestModel.h"
#include "panel/qt/QuietButton.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

namespace orvane {
namespace {

using testing::PanelTestModel;

TEST(OpacitySettingsViewTest, TheResetButtonIsDisabledExactlyAtTheDefault)
{
    PanelTestModel fixture;
    OpacitySettingsView view(fixture.model);
    view.show();
    EXPECT_EQ(*fixture.model->backgroundOpacity, MeterModel::defaultBackgroundOpacity);
    EXPECT_FALSE(view.resetButton()->isEnabled());
    EXPECT_EQ(view.percentage()->value(), "90%");
    // 0.899 and 0.901 both round to 90%, yet the button must be enabled: it follows the exact
    // opacity, not the percentage shown.
    for (double opacity : {0.0, 0.125, 0.899, 0.901, 1.0}) {
        fixture.model->setBackgroundOpacity(opacity);
        view.refresh();
        EXPECT_TRUE(view.resetButton()->isEnabled()) << opacity;
    }
    QTest::mouseClick(view.resetButton(), Qt::LeftButton);
    view.refresh();
    EXPECT_EQ(*fixture.model->backgroundOpacity, 0.9);
    EXPECT_FALSE(view.resetButton()->isEnabled());
}

TEST(OpacitySettingsViewTest, TheSliderWritesTheModelAndThePercentageCrossFades)
{
    PanelTestModel fixture;
    OpacitySettingsView view(fixture.model);
    view.show();
    // The slider counts thousandths, so 125 stores 0.125; the 12.5 percent this makes is shown
    // rounded up as 13%.
    view.slider()->setValue(125);
    EXPECT_EQ(*fixture.model->backgroundOpacity, 0.125);
    view.refresh();
    EXPECT_EQ(view.percentage()->value(), "13%");
    EXPECT_FALSE(view.percentage()->changeState()->rolling);
    // Both ends of the slider must reach exactly 0% and 100%.
    for (auto [steps, shown] : {std::pair {0, "0%"}, std::pair {OpacitySettingsView::sliderSteps, "100%"}}) {
        view.slider()->setValue(steps);
        view.refresh();
        EXPECT_EQ(view.percentage()->value(), shown);
    }
    EXPECT_EQ(view.slider()->accessibleName(), "Background opacity");
    EXPECT_EQ(view.closeButton()->accessibleName(), "Close opacity control");
    EXPECT_EQ(view.closeButton()->toolTip(), "Collapse");
}

} // namespace
} // namespace orvane
