/*
 * Parses a date-time from left to right: each helper checks the front of the text and removes what
 * it accepted, so the order of the calls is the grammar. The first mismatch ends the parse with no
 * value. Ranges are checked once the whole text has been read, and the parts are then combined
 * into seconds since 1970.
 */
#include "store/InternetDateTime.h"

#include <chrono>
#include <cstdint>

namespace orvane {
namespace {

// Reads exactly `digits` decimal digits at the front of the text.
std::optional<int> number(std::string_view& text, std::size_t digits)
{
    if (text.size() < digits) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t index = 0; index < digits; ++index) {
        const char digit = text[index];
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + (digit - '0');
    }
    // The digits are removed only after all of them have matched, so a failed read leaves the text
    // as it was.
    text.remove_prefix(digits);
    return value;
}

bool separator(std::string_view& text, char expected)
{
    if (text.empty() || text.front() != expected) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// The fraction after the decimal point; digits beyond nanoseconds add nothing a log can mean.
std::optional<double> fraction(std::string_view& text)
{
    std::int64_t nanoseconds = 0;
    std::int64_t scale = 100'000'000;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        // For "125" this adds 100,000,000, 20,000,000 and 5,000,000, which makes 0.125 seconds.
        // After nine digits the scale is 0, so further digits are consumed without changing the
        // sum or overflowing it.
        nanoseconds += (text[digits] - '0') * scale;
        scale /= 10;
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return static_cast<double>(nanoseconds) / 1e9;
}

// The zone designator, as seconds east of UTC.
std::optional<int> zoneOffset(std::string_view& text)
{
    if (separator(text, 'Z')) {
        return 0;
    }
    if (text.empty() || (text.front() != '+' && text.front() != '-')) {
        return std::nullopt;
    }
    const int sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    const auto hours = number(text, 2);
    if (!hours || !separator(text, ':')) {
        return std::nullopt;
    }
    const auto minutes = number(text, 2);
    if (!minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    // The sign covers hours and minutes alike: "-05:30" gives -(18,000 + 1,800) = -19,800.
    return sign * (*hours * 3600 + *minutes * 60);
}

} // namespace

std::optional<double> InternetDateTime::seconds(std::string_view text)
{
    const auto year = number(text, 4);
    if (!year || !separator(text, '-')) {
        return std::nullopt;
    }
    const auto month = number(text, 2);
    if (!month || !separator(text, '-')) {
        return std::nullopt;
    }
    const auto day = number(text, 2);
    if (!day || !separator(text, 'T')) {
        return std::nullopt;
    }
    const auto hour = number(text, 2);
    if (!hour || !separator(text, ':')) {
        return std::nullopt;
    }
    const auto minute = number(text, 2);
    if (!minute || !separator(text, ':')) {
        return std::nullopt;
    }
    const auto second = number(text, 2);
    if (!second) {
        return std::nullopt;
    }
    double part = 0;
    if (separator(text, '.')) {
        const auto read = fraction(text);
        if (!read) {
            return std::nullopt;
        }
        part = *read;
    }
    const auto zone = zoneOffset(text);
    // Anything left after the zone makes the whole text invalid.
    if (!zone || !text.empty()) {
        return std::nullopt;
    }

    const std::chrono::year_month_day date {std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                            std::chrono::day(static_cast<unsigned>(*day))};
    // This must come before the conversion to days, which would carry 31 April over into 1 May. A
    // second of 60 is refused too.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    // The offset is subtracted because a zone east of UTC is ahead of it:
    // 1970-01-02T08:00:00+08:00 gives 86,400 + 28,800 - 28,800 = 86,400. Whole seconds stay in
    // integers until the fraction is added.
    const std::int64_t whole = days * 86'400 + *hour * 3'600 + *minute * 60 + *second - *zone;
    return static_cast<double>(whole) + part;
}

} // namespace orvane
