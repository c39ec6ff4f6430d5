#include "app/ApplicationEntry.h"

#include "app/qt/ApplicationMode.h"

#include <cstdio>
#include <exception>

// The module is built with hidden visibility; this is the one symbol the modes module looks up.
extern "C" __attribute__((visibility("default"))) int
orvane_run_application(int argc, char** argv, const char* codexHome, const char* database)
{
    // Nothing may cross the C boundary: the executable and the module do not share their C++
    // runtime types.
    try {
        orvane::ApplicationMode::run(argc, argv, codexHome, database);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "orvane: the application stopped on an unknown failure\n");
    }
    return 1;
}
