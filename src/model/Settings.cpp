#include "model/Settings.h"

#include <array>

namespace orvane::Settings {

SettingKey<std::string> project(AgentSource source)
{
    if (source == AgentSource::codex) {
        return codexProject;
    }
    // Built at the first use: the names must outlive every key handed out.
    static const auto names = [] {
        std::array<std::string, AgentSources::allCases.size()> made;
        for (const AgentSource each : AgentSources::allCases) {
            made[static_cast<std::size_t>(each)]
                = std::string(codexProject.name) + "." + std::string(AgentSources::rawValue(each));
        }
        return made;
    }();
    return {names[static_cast<std::size_t>(source)]};
}

} // namespace orvane::Settings
