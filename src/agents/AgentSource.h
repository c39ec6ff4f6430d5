#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The agent products we meter, in display order.
enum class AgentSource { codex, opencode, claude, cowork, deepseek, grok, antigravity };

namespace AgentSources {

inline constexpr std::array<AgentSource, 7> allCases {
    AgentSource::codex,    AgentSource::opencode, AgentSource::claude,     AgentSource::cowork,
    AgentSource::deepseek, AgentSource::grok,     AgentSource::antigravity};

std::string_view rawValue(AgentSource source);
std::string_view name(AgentSource source);
// Exactly one of the seven raw values, case-sensitive; anything else is no source.
std::optional<AgentSource> fromRawValue(std::string_view raw);
// The key under which a session of this source lives in the cache: Codex ids unchanged,
// every other id as "external/<raw>/<id>".
std::string sessionID(AgentSource source, std::string_view id);

} // namespace AgentSources
} // namespace orvane
