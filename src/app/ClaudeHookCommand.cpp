#include "app/ClaudeHookCommand.h"

#include "app/NotBuiltYet.h"

namespace orvane {

void ClaudeHookCommand::run(const Invocation&)
{
    throw NotBuiltYet();
}

} // namespace orvane
