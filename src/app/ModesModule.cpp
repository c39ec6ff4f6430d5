#include "app/LoadableModule.h"
#include "app/ModeRunner.h"
#include "app/ProcessInvocation.h"

#include <cstdio>

// The modes module's one source. The module is built with hidden visibility; this is the one
// symbol the executable looks up. A failure of a mode is reported by runWithProcessInvocation;
// what is left is one that is no std::exception.
extern "C" __attribute__((visibility("default"))) int orvane_run_modes(int argc, char** argv)
{
    try {
        return orvane::runWithProcessInvocation(argc, argv, orvane::ModeRunner::run);
    } catch (...) {
        std::fprintf(stderr, "orvane: the command stopped on an unknown failure\n");
    }
    return 1;
}
