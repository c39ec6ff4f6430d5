#include "app/ModesEntry.h"
#include "app/ModuleLoader.h"
#include "app/ProcessEntry.h"
#include "app/ShortModes.h"

#include <ostream>

// The hook and the captures run here; the snapshot and the application come from the modes
// module, so that only they pay for loading SQLite and ICU.
int main(int argc, char** argv)
{
    using namespace orvane;
    return processEntry(argc, argv, [argc, argv](const Invocation& invocation) {
        if (const auto status = ShortModes::run(invocation)) {
            return *status;
        }
        const auto entry = reinterpret_cast<ModesEntry>(
            ModuleLoader::entry(modesModuleName, modesEntryName, "modes module", invocation.error()));
        return entry == nullptr ? 1 : entry(argc, argv);
    });
}
