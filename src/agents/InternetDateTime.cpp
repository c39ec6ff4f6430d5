#include "agents/InternetDateTime.h"

#include <cstdint>

namespace orvane {
namespace {

// Reads exactly `width` digits at the cursor.
class Cursor
{
public:
    explicit Cursor(std::string_view text)
        : text(text)
    {
    }

    bool digits(int width, int& value)
    {
        value = 0;
        for (int index = 0; index < width; ++index) {
            if (position >= text.size() || text[position] < '0' || text[position] > '9') {
                return false;
            }
            value = value * 10 + (text[position++] - '0');
        }
        return true;
    }

    bool accept(char wanted) { return acceptAny(wanted, wanted); }

    // RFC 3339 lets "T" and "Z" be written in lower case too.
    bool acceptAny(char first, char second)
    {
        if (position < text.size() && (text[position] == first || text[position] == second)) {
            ++position;
            return true;
        }
        return false;
    }

    // The digits after a decimal point, as a fraction of one second. Digits past the 18th are
    // below any precision a double keeps here and are only skipped.
    bool fraction(double& value)
    {
        std::uint64_t numerator = 0;
        double denominator = 1;
        const auto start = position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            if (position - start < 18) {
                numerator = numerator * 10 + static_cast<std::uint64_t>(text[position] - '0');
                denominator *= 10;
            }
            ++position;
        }
        value = static_cast<double>(numerator) / denominator;
        return position > start;
    }

    bool atEnd() const { return position == text.size(); }

private:
    std::string_view text;
    std::size_t position = 0;
};

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given civil date in the proleptic Gregorian calendar.
std::int64_t daysSinceEpoch(int year, int month, int day)
{
    const std::int64_t shifted = month <= 2 ? year - 1 : year;
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 399) / 400;
    const std::int64_t yearOfEra = shifted - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<double> InternetDateTime::seconds(std::string_view text)
{
    Cursor cursor(text);
    int year, month, day, hour, minute, second;
    if (!cursor.digits(4, year) || !cursor.accept('-') || !cursor.digits(2, month) || !cursor.accept('-')
        || !cursor.digits(2, day) || !cursor.acceptAny('T', 't') || !cursor.digits(2, hour) || !cursor.accept(':')
        || !cursor.digits(2, minute) || !cursor.accept(':') || !cursor.digits(2, second)) {
        return std::nullopt;
    }
    // Second 60 is a leap second; it is counted like the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 60) {
        return std::nullopt;
    }
    double fraction = 0;
    if (cursor.accept('.') && !cursor.fraction(fraction)) {
        return std::nullopt;
    }
    int offset = 0;
    if (!cursor.acceptAny('Z', 'z')) {
        const bool ahead = cursor.accept('+');
        if (!ahead && !cursor.accept('-')) {
            return std::nullopt;
        }
        int offsetHours, offsetMinutes;
        if (!cursor.digits(2, offsetHours) || !cursor.accept(':') || !cursor.digits(2, offsetMinutes)
            || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (ahead ? 1 : -1);
    }
    if (!cursor.atEnd()) {
        return std::nullopt;
    }
    const std::int64_t whole = daysSinceEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return static_cast<double>(whole) + fraction;
}

} // namespace orvane
