#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// Internet date-time text (RFC 3339: 2025-01-31T08:15:30.125Z, or with an offset such as +08:00),
// fractional seconds optional, read exactly and without any locale.
class InternetDateTime
{
public:
    // Seconds since 1970 (UTC), or none when the text is not a valid date-time.
    static std::optional<double> seconds(std::string_view text);
};

} // namespace orvane
