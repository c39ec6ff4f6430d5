#pragma once

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace orvane {

// Finds the desktop module, loads it and runs the application from it. Only the application
// mode calls this, so no other mode loads Qt or talks to a display.
class ApplicationModule
{
public:
    // Where the module may be, first match wins: beside the executable (the build tree), then
    // "../lib/orvane" from the executable's folder (an installed tree).
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& executable);

    // The application's exit status; 1 when the module or its entry cannot be found, with the
    // reason on `error`.
    static int run(int argc, char** argv, const std::filesystem::path& codexHome, const std::filesystem::path& database,
                   std::ostream& error);
};

} // namespace orvane
