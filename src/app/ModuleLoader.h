#pragma once

#include <iosfwd>

namespace orvane {

// Finds and opens the program's loadable modules: the desktop module and the modes module.
class ModuleLoader
{
public:
    // The address of `entry` in the module `file`, found beside the executable (the build tree) or
    // in "../lib/orvane" from its folder (an installed tree), loaded and never closed. Null when the
    // module or its entry cannot be found, with the reason on `error`, where `what` names the module.
    static void* entry(const char* file, const char* entry, const char* what, std::ostream& error);
};

} // namespace orvane
