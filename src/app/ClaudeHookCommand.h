#pragma once

#include "app/Invocation.h"

namespace orvane {

// "--claude-hook": one Claude Code hook event from standard input. Never fails the process.
class ClaudeHookCommand
{
public:
    static void run(const Invocation& invocation);
};

} // namespace orvane
