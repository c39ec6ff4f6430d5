/*
 * Writes a screen point as text and reads one back by scanning for its first two numbers.
 */
#include "panel/PanelOrigin.h"

#include <charconv>
#include <cmath>

namespace orvane {
namespace {

std::string number(double value)
{
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // which fits in 32 characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

} // namespace

std::string PanelOrigin::text(ScreenPoint point)
{
    return "{" + number(point.x) + ", " + number(point.y) + "}";
}

ScreenPoint PanelOrigin::parse(std::string_view text)
{
    double values[2] = {0, 0};
    int found = 0;
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    while (cursor < end && found < 2) {
        double value = 0;
        const auto read = std::from_chars(cursor, end, value);
        if (read.ptr != cursor) {
            // A number too large for a double still takes its place, as 0.
            values[found++] = read.ec == std::errc() && std::isfinite(value) ? value : 0;
            cursor = read.ptr;
        } else {
            // No number starts here, so the scan moves on one character: "{12, -3}" gives 12 and
            // -3.
            ++cursor;
        }
    }
    return {values[0], values[1]};
}

} // namespace orvane
