/*
 * Runs the hook and the two quota captures to completion and hands back their exit status; for the
 * other modes it hands back none, on which main loads the modes module.
 */
#include "app/ShortModes.h"

#include "app/ClaudeHookCommand.h"
#include "app/ProgramMode.h"
#include "app/QuotaCaptureCommand.h"

namespace orvane {

std::optional<int> ShortModes::run(const Invocation& invocation)
{
    switch (const auto chosen = chooseMode(invocation)) {
    case ProgramMode::captureClaudeQuota:
    case ProgramMode::captureAntigravityQuota:
        QuotaCaptureCommand::run(
            chosen == ProgramMode::captureClaudeQuota ? AgentSource::claude : AgentSource::antigravity, invocation);
        // Zero whenever the run returns: no outcome of it is read here.
        return 0;
    case ProgramMode::claudeHook:
        ClaudeHookCommand::run(invocation);
        return 0;
    case ProgramMode::snapshot:
    case ProgramMode::application:
        break;
    }
    return std::nullopt;
}

} // namespace orvane
