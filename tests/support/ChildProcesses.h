#pragma once

#include <sys/types.h>

#include <vector>

namespace orvane::testing {

// The processes whose parent is this test process, zombies included.
std::vector<pid_t> childProcesses();

// Children are ended and reaped in the background, so this gives them a few seconds to go.
bool noChildLeft();

} // namespace orvane::testing
