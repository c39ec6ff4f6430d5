/*
 * Takes the usage day button through picking the day before in its calendar and then returning to
 * today. The choice goes from the calendar's signal into the model's selectedDate, where an empty
 * value stands for today, and the title is read again after refresh().
 */
#include "panel/qt/UsageDayButton.h"

#include "model/MeterModel.h"
#include "model/MeterModelHarness.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/PanelTestModel.h"
#include "panel/qt/QuietButton.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCalendarWidget>
#include <QDateTime>
#include <QTest>

namespace orvane {
namespace {

using testing::MeterModelHarness;
using testing::PanelTestModel;

TEST(UsageDayButtonTest, TheCalendarChoosesADayAndTodayGoesBack)
{
    PanelTestModel fixture;
    UsageDayButton button(fixture.model, UsageDayKind::total);
    button.show();
    EXPECT_EQ(button.titleText()->value(), "Today’s total");
    EXPECT_EQ(button.button()->toolTip(), "Choose date");

    QTest::mouseClick(button.button(), Qt::LeftButton);
    ASSERT_TRUE(button.choosingDate());
    QCalendarWidget* calendar = button.calendar();
    ASSERT_NE(calendar, nullptr);
    // Today is the harness's fixed noon, not the date of the machine running the test.
    EXPECT_EQ(calendar->selectedDate(), QDateTime::fromSecsSinceEpoch(MeterModelHarness::noon).date());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(calendar)->text(QAccessible::Name), "Usage date");
    const QDate earlier = calendar->selectedDate().addDays(-1);
    // Emits the signal that a click on a day would, which spares finding the day's cell inside the
    // calendar.
    emit calendar->clicked(earlier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(button.choosingDate()) << "choosing a day closes the calendar";
    ASSERT_TRUE(fixture.model->selectedDate->has_value());
    // The first star opens the model's property and the second the optional in it, which holds
    // seconds since the epoch.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(**fixture.model->selectedDate)).date(), earlier);
    button.refresh();
    EXPECT_NE(button.titleText()->value(), "Today’s total");

    QTest::mouseClick(button.button(), Qt::LeftButton);
    // Asked for only once the calendar is open again.
    ASSERT_NE(button.todayButton(), nullptr);
    QTest::mouseClick(button.todayButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(button.choosingDate());
    EXPECT_FALSE(fixture.model->selectedDate->has_value());
}

} // namespace
} // namespace orvane
