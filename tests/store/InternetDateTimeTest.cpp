/*
 * Checks the conversion of timestamps into seconds since 1970 in UTC, and that any departure from
 * the strict form gives no value instead of a guess.
 */
#include "store/InternetDateTime.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InternetDateTimeTest, ReadsUtcAndOffsetTimes)
{
    // The offset is subtracted: 16:15:30 at +08:00 and 02:45:30 at -05:30 are both 08:15:30 UTC.
    // Before 1970 the fraction still counts forward, so -1 + 0.5 = -0.5.
    const struct
    {
        const char* text;
        double seconds;
    } cases[] = {
        {"2025-01-31T08:15:30.125Z", 1738311330.125},
        {"2025-01-31T08:15:30Z", 1738311330},
        {"2025-01-31T16:15:30.125+08:00", 1738311330.125},
        {"2025-01-31T02:45:30-05:30", 1738311330},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59.5Z", -0.5},
        {"2024-02-29T00:00:00.000000001Z", 1709164800.000000001},
        {"2026-12-18T22:53:54.815Z", 1797634434.815},
    };
    for (const auto& item : cases) {
        const auto seconds = InternetDateTime::seconds(item.text);
        ASSERT_TRUE(seconds.has_value()) << item.text;
        // Doubles near 1.7 billion are about 0.0000002 apart, so the nanosecond case shows that
        // nine digits are accepted, not that they are kept.
        EXPECT_DOUBLE_EQ(*seconds, item.seconds) << item.text;
    }
}

TEST(InternetDateTimeTest, RefusesWhatIsNotAnInternetDateTime)
{
    // Hour 24 and second 60 are refused too, as is 29 February outside a leap year.
    for (const char* text : {
             "",
             "2025-01-31",
             "2025-01-31T08:15:30",
             "2025-01-31 08:15:30Z",
             "2025-01-31t08:15:30Z",
             "2025-13-01T00:00:00Z",
             "2023-02-29T00:00:00Z",
             "2025-01-31T24:00:00Z",
             "2025-01-31T08:60:00Z",
             "2025-01-31T08:15:60Z",
             "2025-01-31T08:15:30.Z",
             "2025-01-31T08:15:30.125Zjunk",
             "2025-01-31T08:15:30+0800",
             "2025-1-31T08:15:30Z",
             "+2025-01-31T08:15:30Z",
         }) {
        EXPECT_FALSE(InternetDateTime::seconds(text).has_value()) << text;
    }
}

} // namespace
} // namespace orvane
