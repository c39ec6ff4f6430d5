#include "app/ModuleLoader.h"
#include "app/ProcessInvocation.h"
#include "app/ShortModes.h"

#include <ostream>

// The hook and the captures run here; the snapshot and the application come from the modes
// module, so that only they pay for loading SQLite and ICU.
int main(int argc, char** argv)
{
    using namespace orvane;
    return runWithProcessInvocation(argc, argv, [argc, argv](const Invocation& invocation) {
        if (const auto status = ShortModes::run(invocation)) {
            return *status;
        }
        const auto runModes = ModuleLoader::entry(modesModule, invocation.error());
        return runModes == nullptr ? 1 : runModes(argc, argv);
    });
}
