#include "app/ShortModes.h"

#include "app/ClaudeHookCommand.h"
#include "app/OrvaneMain.h"
#include "app/QuotaCaptureCommand.h"

namespace orvane {

std::optional<int> ShortModes::run(const Invocation& invocation)
{
    switch (const auto chosen = OrvaneMain::mode(invocation)) {
    case OrvaneMain::Mode::captureClaudeQuota:
    case OrvaneMain::Mode::captureAntigravityQuota:
        QuotaCaptureCommand::run(chosen == OrvaneMain::Mode::captureClaudeQuota ? AgentSource::claude
                                                                                : AgentSource::antigravity,
                                 invocation);
        return 0;
    case OrvaneMain::Mode::claudeHook:
        ClaudeHookCommand::run(invocation);
        return 0;
    case OrvaneMain::Mode::snapshot:
    case OrvaneMain::Mode::application:
        break;
    }
    return std::nullopt;
}

} // namespace orvane
