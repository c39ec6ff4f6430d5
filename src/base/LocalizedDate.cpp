/*
 * Formats in one pass: the skeleton becomes the locale's pattern, the pattern a formatter, and the
 * formatter's output UTF-8, with each ICU status checked before its result is used.
 */
#include "base/LocalizedDate.h"

#include "base/IcuStatus.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace orvane {

std::string localizedDate(double seconds, const char* skeleton, const icu::Locale& locale, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    checkIcu(status, "ICU date formatting failed");
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    checkIcu(status, "ICU date formatting failed");
    icu::SimpleDateFormat formatter(pattern, locale, status);
    checkIcu(status, "ICU date formatting failed");
    // Must come before format(), or the text would be written in ICU's default zone.
    formatter.setTimeZone(zone);
    icu::UnicodeString formatted;
    // ICU wants milliseconds, so 1.5 seconds goes in as 1500.
    formatter.format(seconds * icuMillisecondsPerSecond, formatted);
    std::string result;
    formatted.toUTF8String(result);
    return result;
}

} // namespace orvane
