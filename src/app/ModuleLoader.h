#pragma once

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace orvane {

// Finds and opens the program's loadable modules: the desktop module and the modes module.
class ModuleLoader
{
public:
    // Where the module `file` may be, first match wins: beside the executable (the build tree),
    // then "../lib/orvane" from the executable's folder (an installed tree).
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& executable, const char* file);

    // The address of `entry` in the module `file`, which is loaded and never closed. Null when the
    // module or its entry cannot be found, with the reason on `error`, where `what` names the module.
    static void* entry(const char* file, const char* entry, const char* what, std::ostream& error);
};

} // namespace orvane
