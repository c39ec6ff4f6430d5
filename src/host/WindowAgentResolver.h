#pragma once

#include "agents/AgentSession.h"
#include "agents/AgentSource.h"
#include "host/AgentHostIdentity.h"
#include "host/TerminalApplications.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::WindowAgentResolver {

// The terminals whose windows may run an agent: the four known by their bundle identifiers first, then
// the Linux terminal emulators.
inline constexpr auto terminalBundles = [] {
    constexpr std::array<std::string_view, 4> known {"com.apple.Terminal", "com.googlecode.iterm2",
                                                     "com.mitchellh.ghostty", "dev.warp.Warp-Stable"};
    std::array<std::string_view, known.size() + TerminalApplications::applicationIDs.size()> all {};
    std::size_t index = 0;
    for (const std::string_view bundle : known) {
        all[index++] = bundle;
    }
    for (const std::string_view bundle : TerminalApplications::applicationIDs) {
        all[index++] = bundle;
    }
    return all;
}();

// Whether the window belongs to an application we can meter at all.
bool supports(const AgentHostIdentity& host);
// The agent the window shows; none when nothing points at one or the evidence is ambiguous.
std::optional<AgentSource> source(const AgentHostIdentity& host, const std::vector<AgentSession>& sessions);
// The agent's own id of the one session of `source` that the window title names; none when no
// session or more than one matches.
std::optional<std::string> session(const AgentHostIdentity& host, AgentSource source,
                                   const std::vector<AgentSession>& sessions);

} // namespace orvane::WindowAgentResolver
