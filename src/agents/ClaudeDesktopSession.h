#pragma once

#include "agents/AgentSession.h"

#include <string>

namespace orvane {

// A Claude Code session that the Claude desktop app runs, with the app's own id for it
// ("local_" and a UUID).
struct ClaudeDesktopSession
{
    std::string desktopID;
    AgentSession session;

    bool operator==(const ClaudeDesktopSession&) const = default;
};

} // namespace orvane
