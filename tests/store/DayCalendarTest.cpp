#include "store/DayCalendar.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct DayCase
{
    const char* zone;
    double time;
    double start;
    double nextWallClockDay;
    double end;
};

TEST(DayCalendarTest, DayBoundsFollowTheZonesClockChanges)
{
    const DayCase cases[] = {
        // 2025-06-10 13:00 in a zone without daylight saving.
        {"Asia/Shanghai", 1749531600, 1749484800, 1749571200, 1749571200},
        // Spring forward: a 23-hour day.
        {"Europe/Berlin", 1743328800, 1743289200, 1743372000, 1743372000},
        // Fall back: a 25-hour day.
        {"Europe/Berlin", 1761476400, 1761429600, 1761519600, 1761519600},
        // Daylight saving began at midnight, so 2018-11-04 starts at 01:00; the day after starts at 00:00.
        {"America/Sao_Paulo", 1541340000, 1541300400, 1541386800, 1541383200},
        // The very first second of a day belongs to it.
        {"Asia/Shanghai", 1749484800, 1749484800, 1749571200, 1749571200},
        // An unknown zone counts as UTC.
        {"Nowhere/Atlantis", 1749531600, 1749513600, 1749600000, 1749600000},
    };
    for (const auto& day : cases) {
        SCOPED_TRACE(std::string(day.zone) + " " + std::to_string(day.time));
        const DayCalendar calendar(day.zone);
        EXPECT_EQ(calendar.startOfDay(day.time), day.start);
        EXPECT_EQ(calendar.addingDay(day.start), day.nextWallClockDay);
        EXPECT_EQ(calendar.dayInterval(day.time), (DayInterval {day.start, day.end}));
    }
}

TEST(DayCalendarTest, DefaultFollowsTheProcessTimeZone)
{
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    setenv("TZ", "Asia/Shanghai", 1);
    EXPECT_EQ(DayCalendar().startOfDay(1749531600), 1749484800);
    if (previous) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

} // namespace
} // namespace orvane
