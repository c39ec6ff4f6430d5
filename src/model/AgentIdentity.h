#pragma once

#include "agents/AgentSource.h"
#include "platform/AgentApplicationIds.h"

#include <string>

namespace orvane {

// The agent being metered: the host application that runs it and which product it is.
struct AgentIdentity
{
    std::string bundleIdentifier;
    std::string name;
    AgentSource source = AgentSource::codex;

    // The Codex desktop app: what the meter shows before any window is attached.
    static const AgentIdentity codex;

    bool operator==(const AgentIdentity&) const = default;
};

inline const AgentIdentity AgentIdentity::codex {std::string(AgentApplicationIds::codex), "Codex", AgentSource::codex};

} // namespace orvane
