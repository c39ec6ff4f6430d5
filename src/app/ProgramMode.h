#pragma once

#include "app/Invocation.h"

namespace orvane {

// The program's modes. The hook and the captures are short: the executable runs them itself.
enum class ProgramMode { captureClaudeQuota, captureAntigravityQuota, claudeHook, snapshot, application };

// The mode the command line asks for: a capture first (Claude over Antigravity), then the hook,
// then the snapshot, else the application. Kept apart from the modes, so that the executable picks
// the mode without linking those it leaves to the modes module.
ProgramMode chooseMode(const Invocation& invocation);

} // namespace orvane
