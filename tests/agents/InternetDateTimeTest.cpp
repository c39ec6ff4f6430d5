#include "agents/InternetDateTime.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InternetDateTimeTest, ReadsFractionsAndOffsetsAsUtc)
{
    struct Case
    {
        const char* text;
        double seconds;
    };
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2025-05-01T10:20:30Z", 1746094830},
        {"2025-05-01T10:20:30.5Z", 1746094830.5},
        {"2025-05-01T10:20:30.123Z", 1746094830.123},
        {"2025-05-01t10:20:30z", 1746094830},
        {"2025-05-01T12:20:30+02:00", 1746094830},
        {"2025-05-01T05:50:30-04:30", 1746094830},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"1969-12-31T23:59:59Z", -1},
        {"2026-12-18T23:04:42.197Z", 1797635082.197},
    };
    for (const auto& item : cases) {
        const auto seconds = InternetDateTime::seconds(item.text);
        ASSERT_TRUE(seconds) << item.text;
        EXPECT_DOUBLE_EQ(*seconds, item.seconds) << item.text;
    }
}

TEST(InternetDateTimeTest, RefusesAnythingButTheFullForm)
{
    for (const char* text : {
             "2025-05-01 10:20:30", // blank instead of T, no zone
             "2025-05-01T10:20:30", // no zone
             "2025-05-01T10:20:30+0200", // offset without colon
             "2025-05-01T10:20:30.Z", // point without digits
             "2025-05-01", // date only
             "2025-5-01T10:20:30Z", // short month
             "2025-13-01T10:20:30Z", // month 13
             "2025-02-29T10:20:30Z", // not a leap year
             "2025-05-01T24:00:00Z", // hour 24
             "2025-05-01T10:60:00Z", // minute 60
             "2025-05-01T10:20:30Z ", // trailing blank
             " 2025-05-01T10:20:30Z", // leading blank
             "2025-05-01T10:20:30+24:00", // offset hour 24
             "",
         }) {
        EXPECT_FALSE(InternetDateTime::seconds(text)) << text;
    }
}

} // namespace
} // namespace orvane
