#pragma once

#include "agents/AgentSource.h"
#include "agents/ViewedContext.h"

#include <optional>
#include <string>

namespace orvane {

// One agent conversation or thread, keyed by the agent's own id.
struct AgentSession
{
    AgentSource source = AgentSource::codex;
    std::string id;
    std::string project;
    std::string title;
    double updated = 0;
    std::optional<bool> running;
    std::optional<double> started;
    std::optional<std::string> projectLabel;

    // The label when the source named one (even empty), else the project folder's last component.
    std::string projectName() const;
    std::string key() const;
    ViewedContext context() const;

    bool operator==(const AgentSession&) const = default;
};

} // namespace orvane
