#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The integer and text settings that a running settings daemon publishes on its XSETTINGS
// window; colours are left out.
struct XSettings
{
    std::map<std::string, std::int32_t, std::less<>> integers;
    std::map<std::string, std::string, std::less<>> strings;

    // The settings in the property's wire format, or none when it is malformed.
    static std::optional<XSettings> parse(std::string_view data);

    // A "Net/ThemeName" ending in "dark" in any case; none without a theme name.
    std::optional<bool> darkTheme() const;
    // "Gtk/EnableAnimations"; none when the daemon does not say.
    std::optional<bool> animationsEnabled() const;

    bool operator==(const XSettings&) const = default;
};

} // namespace orvane
