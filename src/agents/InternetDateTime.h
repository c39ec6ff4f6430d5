#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// Internet date-times as agents write them: "2025-05-01T10:20:30Z", "2025-05-01T10:20:30.123+02:00".
// Parsed by hand so that no locale or time zone database takes part.
class InternetDateTime
{
public:
    // Seconds since 1970 (UTC) of a full date, "T", a full time with optional fraction and a zone
    // ("Z" or a signed "hh:mm" offset); none for anything else, including out-of-range fields.
    static std::optional<double> seconds(std::string_view text);
};

} // namespace orvane
