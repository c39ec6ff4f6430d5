#include "base/IcuStatus.h"
#include "base/IcuTimeZone.h"
#include "model/AppStrings.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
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

std::string formattedDay(double seconds, const char* skeleton, const icu::Locale& locale, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    checkIcu(status, "ICU date formatting failed");
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    checkIcu(status, "ICU date formatting failed");
    icu::SimpleDateFormat formatter(pattern, locale, status);
    checkIcu(status, "ICU date formatting failed");
    formatter.setTimeZone(zone);
    icu::UnicodeString formatted;
    formatter.format(seconds * icuMillisecondsPerSecond, formatted);
    std::string result;
    formatted.toUTF8String(result);
    return result;
}

std::string title(const AppStrings& strings, UsageDayKind kind, double date, double now, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone, status);
    checkIcu(status, "ICU date formatting failed");
    const Day shown = dayOf(calendar, date);
    const Day today = dayOf(calendar, now);
    if (shown.year == today.year && shown.month == today.month && shown.day == today.day) {
        return strings.text(kind == UsageDayKind::models ? InterfaceText::todayModels : InterfaceText::todayTotal);
    }
    const icu::Locale locale(strings.locale().c_str());
    const std::string formatted = formattedDay(date, shown.year == today.year ? "MMMd" : "yMMMd", locale, zone);
    const std::string suffix
        = strings.text(kind == UsageDayKind::models ? InterfaceText::models : InterfaceText::total);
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
