/*
 * Keeps the raw text and display name of each agent source in one table, and builds session keys
 * from the raw text.
 */
#include "agents/AgentSource.h"

namespace orvane::AgentSources {
namespace {

struct SourceNames
{
    std::string_view raw;
    std::string_view display;
};

// The rows follow the order of the enumerators, because namesOf uses an enumerator's number as its
// index: deepseek is 4 and finds the fifth row.
constexpr std::array<SourceNames, 7> names {{
    {"codex", "Codex"},
    {"opencode", "OpenCode"},
    {"claude", "Claude Code"},
    {"cowork", "Claude Cowork"},
    {"deepseek", "DeepSeek Harness"},
    {"grok", "Grok Bot"},
    {"antigravity", "Antigravity"},
}};

const SourceNames& namesOf(AgentSource source)
{
    // at() throws std::out_of_range for a number beyond the table, such as an enumerator added
    // without its row.
    return names.at(static_cast<std::size_t>(source));
}

} // namespace

std::string_view rawValue(AgentSource source)
{
    return namesOf(source).raw;
}

std::string_view name(AgentSource source)
{
    return namesOf(source).display;
}

std::optional<AgentSource> fromRawValue(std::string_view raw)
{
    for (AgentSource source : allCases) {
        if (rawValue(source) == raw) {
            return source;
        }
    }
    return std::nullopt;
}

std::string sessionID(AgentSource source, std::string_view id)
{
    if (source == AgentSource::codex) {
        return std::string(id);
    }
    std::string key = "external/";
    key += rawValue(source);
    key += '/';
    key += id;
    return key;
}

} // namespace orvane::AgentSources
