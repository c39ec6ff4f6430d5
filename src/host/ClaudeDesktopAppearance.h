#pragma once

#include "host/HostAppearance.h"
#include "platform/Paths.h"

#include <optional>

namespace orvane::ClaudeDesktopAppearance {

// The "userThemeMode" of the Claude desktop app's "config.json"; none when it is missing, not light
// or dark, or the file is unreadable.
std::optional<HostAppearance> read(const Paths& paths);

} // namespace orvane::ClaudeDesktopAppearance
