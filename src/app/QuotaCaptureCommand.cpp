#include "app/QuotaCaptureCommand.h"

#include "app/NotBuiltYet.h"

namespace orvane {

void QuotaCaptureCommand::run(AgentSource, const Invocation&)
{
    throw NotBuiltYet();
}

} // namespace orvane
