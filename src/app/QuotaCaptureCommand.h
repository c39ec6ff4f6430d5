#pragma once

#include "agents/AgentSource.h"
#include "app/Invocation.h"

namespace orvane {

// "--capture-claude-quota" and "--capture-antigravity-quota": a rate-limit payload from standard input.
class QuotaCaptureCommand
{
public:
    static void run(AgentSource source, const Invocation& invocation);
};

} // namespace orvane
