#pragma once

#include "host/HostAppearance.h"

#include <filesystem>
#include <optional>

namespace orvane::CodexAppearance {

// The `appearanceTheme` of the `[desktop]` table in the Codex home's "config.toml", found by a line
// scan rather than a TOML parser; the last such line wins. None when unreadable or unset.
std::optional<HostAppearance> read(const std::filesystem::path& root);

} // namespace orvane::CodexAppearance
