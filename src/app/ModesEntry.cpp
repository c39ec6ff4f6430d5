#include "app/ModesEntry.h"

#include "app/OrvaneMain.h"
#include "app/ProcessEntry.h"

#include <cstdio>
#include <exception>

// The module is built with hidden visibility; this is the one symbol the executable finds.
extern "C" __attribute__((visibility("default"))) int orvane_run_modes(int argc, char** argv)
{
    try {
        return orvane::processEntry(argc, argv, orvane::OrvaneMain::main);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "orvane: the command stopped on an unknown failure\n");
    }
    return 1;
}
