#pragma once

#include <string_view>

// The identifiers the agent host applications are known by everywhere in the program: in the
// workspace's running applications, the window list and the settings. On Linux they are the hosts'
// desktop ids, mapped from their executable names where the desktop gives none.
namespace orvane::AgentApplicationIds {

inline constexpr std::string_view codex = "com.openai.codex";
inline constexpr std::string_view openCode = "ai.opencode.desktop";
inline constexpr std::string_view claudeDesktop = "com.anthropic.claudefordesktop";
inline constexpr std::string_view antigravity = "com.google.antigravity";

} // namespace orvane::AgentApplicationIds
