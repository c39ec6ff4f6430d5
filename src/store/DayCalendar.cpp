/*
 * Finds the bounds of a calendar day by building a new ICU calendar for each question, set to the
 * given moment in the object's time zone. ICU counts in milliseconds and callers in seconds, so
 * times are converted on the way in and out. Calls share only the zone id, which they never
 * change.
 */
#include "store/DayCalendar.h"

#include "base/IcuStatus.h"
#include "base/IcuTimeZone.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

std::unique_ptr<icu::Calendar> calendarAt(const std::string& timeZoneID, double time)
{
    auto zone = icuTimeZone(timeZoneID);
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone.release(), status));
    // A failed creation shows in the status, so it is checked before the calendar is first used.
    checkIcu(status, "ICU calendar");
    // A midnight that occurs twice starts the day at its first occurrence; one that is skipped
    // resolves to the first moment after the gap.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setTime(time * icuMillisecondsPerSecond, status);
    checkIcu(status, "ICU calendar");
    return calendar;
}

double seconds(const icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = calendar.getTime(status);
    checkIcu(status, "ICU calendar");
    return date / icuMillisecondsPerSecond;
}

} // namespace

DayCalendar::DayCalendar(std::string timeZoneID)
    : timeZoneID(std::move(timeZoneID))
{
}

double DayCalendar::startOfDay(double time) const
{
    auto calendar = calendarAt(timeZoneID, time);
    // Setting a field only records it; the wall time is resolved when seconds() asks for it, under
    // the options chosen in calendarAt.
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    return seconds(*calendar);
}

double DayCalendar::addingDay(double time) const
{
    auto calendar = calendarAt(timeZoneID, time);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, 1, status);
    checkIcu(status, "ICU calendar");
    return seconds(*calendar);
}

DayInterval DayCalendar::dayInterval(double time) const
{
    const double start = startOfDay(time);
    // If a skipped midnight makes this day start at 01:00, adding a day gives 01:00 tomorrow;
    // startOfDay then moves that back to 00:00.
    return {start, startOfDay(addingDay(start))};
}

} // namespace orvane
