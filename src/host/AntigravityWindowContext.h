#pragma once

#include "agents/AgentSession.h"
#include "agents/ViewedContext.h"
#include "host/AgentHostIdentity.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Which Antigravity conversation, or failing that which project, an Antigravity window shows: from
// its title, else from the selected sidebar entry and the local web view's address in its
// accessibility tree. Stateless.
namespace AntigravityWindowContext {

// What resolving asks of the desktop. The clock gives the system uptime in seconds.
struct Desktop
{
    const Accessibility& accessibility;
    const Workspace& workspace;
    std::function<double()> uptime;
};

// The walk of the accessibility tree stops at whichever bound it meets first.
inline constexpr std::size_t walkElementLimit = 160;
inline constexpr double walkTimeLimit = 0.13;
inline constexpr double messagingTimeout = 0.075;

// The conversation or project context of the window, or none. `sessions` are the Antigravity
// sessions and `projects` the project labels by project key.
std::optional<ViewedContext> resolve(const AgentHostIdentity& host, const std::vector<AgentSession>& sessions,
                                     const std::map<std::string, std::string>& projects, const Desktop& desktop);

} // namespace AntigravityWindowContext
} // namespace orvane
