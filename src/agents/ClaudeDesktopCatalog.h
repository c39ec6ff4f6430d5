#pragma once

#include "agents/ClaudeDesktopSession.h"
#include "platform/Paths.h"

#include <vector>

namespace orvane {

// The session files of the Claude desktop app: "claude-code-sessions" in its support folder.
namespace ClaudeDesktopCatalog {

// Every well-formed session file, in the order the folder walk meets them. Never fails:
// unreadable, oversized or malformed files are left out.
std::vector<ClaudeDesktopSession> read(const Paths& paths);

} // namespace ClaudeDesktopCatalog
} // namespace orvane
