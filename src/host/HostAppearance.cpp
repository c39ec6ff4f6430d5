/*
 * Converts the theme to its configuration text and back; the way back matches exactly, so unknown
 * text gives none instead of a default.
 */
#include "host/HostAppearance.h"

namespace orvane::HostAppearances {

std::string_view rawValue(HostAppearance appearance)
{
    return appearance == HostAppearance::light ? "light" : "dark";
}

std::optional<HostAppearance> fromRawValue(std::string_view raw)
{
    if (raw == "light") {
        return HostAppearance::light;
    }
    if (raw == "dark") {
        return HostAppearance::dark;
    }
    return std::nullopt;
}

} // namespace orvane::HostAppearances
