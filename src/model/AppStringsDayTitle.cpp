/*
 * Makes a day's heading by comparing calendar days in the requested zone. The shown date and the
 * current time pass through the same calendar, and equal days get a fixed text while others get a
 * localized date and a suffix. An ICU failure while reading the days is reported through checkIcu
 * instead of giving a wrong heading.
 */
#include "base/IcuStatus.h"
#include "base/IcuTimeZone.h"
#include "base/LocalizedDate.h"
#include "model/AppStrings.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

struct Day
{
    int year = 0;
    int month = 0;
    int day = 0;
};

// ICU calls do nothing once the status holds an error, so one check after the last call covers
// them all. The month counts from 0, which is harmless because days are only compared.
Day dayOf(icu::Calendar& calendar, double seconds)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(seconds * icuMillisecondsPerSecond, status);
    Day day;
    day.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    day.month = calendar.get(UCAL_MONTH, status);
    day.day = calendar.get(UCAL_DATE, status);
    checkIcu(status, "ICU date formatting failed");
    return day;
}

std::string title(const AppStrings& strings, UsageDayKind kind, double date, double now, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone, status);
    checkIcu(status, "ICU date formatting failed");
    const Day shown = dayOf(calendar, date);
    const Day today = dayOf(calendar, now);
    // Compares dates, not elapsed time: 23:59 and 00:01 two minutes later are different days.
    if (shown.year == today.year && shown.month == today.month && shown.day == today.day) {
        return strings.text(kind == UsageDayKind::models ? InterfaceText::todayModels : InterfaceText::todayTotal);
    }
    const icu::Locale locale(strings.locale().c_str());
    // The year appears only when it differs from the current one, even for a date a few days back
    // across New Year.
    const std::string formatted = localizedDate(date, shown.year == today.year ? "MMMd" : "yMMMd", locale, zone);
    const std::string suffix
        = strings.text(kind == UsageDayKind::models ? InterfaceText::models : InterfaceText::total);
    // Chinese joins the date and the kind directly; English needs the dot between them.
    if (strings.resolvedLanguage() == InterfaceLanguage::chinese) {
        return formatted + suffix;
    }
    return formatted + " · " + suffix;
}

} // namespace

std::string AppStrings::dayTitle(UsageDayKind kind, double date, double now, const std::string& timeZone) const
{
    return title(*this, kind, date, now, *icuTimeZone(timeZone));
}

} // namespace orvane
