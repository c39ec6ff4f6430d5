#include "app/ModesEntry.h"

#include "app/OrvaneMain.h"
#include "app/ProcessEntry.h"

#include <cstdio>

// The module is built with hidden visibility; this is the one symbol the executable looks up. A
// failure of a mode is reported by processEntry; what is left is one that is no std::exception.
extern "C" __attribute__((visibility("default"))) int orvane_run_modes(int argc, char** argv)
{
    try {
        return orvane::processEntry(argc, argv, orvane::OrvaneMain::main);
    } catch (...) {
        std::fprintf(stderr, "orvane: the command stopped on an unknown failure\n");
    }
    return 1;
}
