#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// A host's own light or dark theme. No appearance (an empty optional) means: follow the system.
enum class HostAppearance { light, dark };

namespace HostAppearances {

// "light" or "dark".
std::string_view rawValue(HostAppearance appearance);
// Exactly "light" or "dark", case-sensitive; "system" and anything else is none.
std::optional<HostAppearance> fromRawValue(std::string_view raw);

// The largest configuration file a theme reader takes in.
inline constexpr std::uintmax_t configurationSizeLimit = 8 * 1024 * 1024;

} // namespace HostAppearances
} // namespace orvane
