#pragma once

#include "agents/AgentSession.h"
#include "host/AgentHostIdentity.h"
#include "model/AgentIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// What attaching the meter to a host window changes: which agent it shows, which session, and what
// must be read again. The model applies the steps in the order of the fields.
struct AttachDecision
{
    // What the window is, and what the meter showed before.
    struct Situation
    {
        AgentHostIdentity host;
        std::optional<AgentHostIdentity> previous;
        // Whether the agent shown before was recognised.
        bool formerRecognition = false;
        AgentIdentity agent;
    };

    enum class AgentStep {
        keep,
        // The agent, with its stored choices taken up and nothing shown until it is followed.
        takeUp,
        // An unrecognised window's stand-in, with nothing to show.
        standIn,
    };
    enum class SessionStep { keep, reset, select };

    // None leaves recognition as it was.
    std::optional<bool> recognized;
    AgentStep agentStep = AgentStep::keep;
    AgentIdentity agent;
    SessionStep sessionStep = SessionStep::keep;
    // The session the window title names, for `select`.
    std::optional<std::string> session;
    bool follow = false;
    bool readAppearance = false;
    bool tellChange = false;

    // `knownSessions`: sessions of every source, to recognise the window by.
    static AttachDecision decide(const Situation& situation, const std::vector<AgentSession>& knownSessions);

    bool operator==(const AttachDecision&) const = default;
};

} // namespace orvane
