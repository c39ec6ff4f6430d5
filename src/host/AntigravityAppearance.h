#pragma once

#include "host/HostAppearance.h"
#include "platform/Paths.h"

#include <optional>

namespace orvane::AntigravityAppearance {

// The theme in "~/.gemini/config/config.json". Dark is Antigravity's default, so a missing file or
// setting gives dark; an unreadable file or an unknown mode gives none.
std::optional<HostAppearance> read(const Paths& paths);

} // namespace orvane::AntigravityAppearance
