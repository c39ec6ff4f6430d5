#pragma once

#include <string>

namespace orvane {

// One calendar day, seconds since 1970: the start inclusive, the end exclusive.
struct DayInterval
{
    double start = 0;
    double end = 0;

    bool operator==(const DayInterval&) const = default;
};

// Calendar days in one time zone and the user's calendar system. Without a zone it asks the system
// for its zone at each call (ICU's cached default would not see the user travel), so a change of
// zone shows in the next snapshot.
class DayCalendar
{
public:
    DayCalendar() = default;
    // An Olson zone id such as "Europe/Berlin"; an unknown id counts as UTC.
    explicit DayCalendar(std::string timeZoneID);

    // The first moment of the day that holds `time` (later than midnight when a clock change skips it).
    double startOfDay(double time) const;
    // The same wall-clock time one calendar day later.
    double addingDay(double time) const;
    // The whole day that holds `time`, up to the start of the next day.
    DayInterval dayInterval(double time) const;

private:
    std::string timeZoneID;
};

} // namespace orvane
