#pragma once

#include "app/Invocation.h"

#include <functional>

namespace orvane {

// Runs `body` with the Invocation of this process (its arguments and environment, the XDG
// folders, the settings and the desktop made on first use, the standard streams) and gives the
// process exit status: what `body` returns, a failure when standard output could not be written
// or when `body` throws, whose message then goes to standard error.
int runWithProcessInvocation(int argc, char** argv, const std::function<int(const Invocation&)>& body);

} // namespace orvane
