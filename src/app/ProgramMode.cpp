/*
 * Checks the mode words in a fixed order, so precedence does not depend on their order on the
 * command line: "--snapshot --claude-hook" gives the hook.
 */
#include "app/ProgramMode.h"

namespace orvane {

ProgramMode chooseMode(const Invocation& invocation)
{
    if (invocation.has("--capture-claude-quota")) {
        return ProgramMode::captureClaudeQuota;
    }
    if (invocation.has("--capture-antigravity-quota")) {
        return ProgramMode::captureAntigravityQuota;
    }
    if (invocation.has("--claude-hook")) {
        return ProgramMode::claudeHook;
    }
    if (invocation.has("--snapshot")) {
        return ProgramMode::snapshot;
    }
    return ProgramMode::application;
}

} // namespace orvane
