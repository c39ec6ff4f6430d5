#pragma once

#include <filesystem>
#include <iosfwd>

namespace orvane {

// Finds the desktop module (see ModuleLoader), loads it and runs the application from it. Only the application
// mode calls this, so no other mode loads Qt or talks to a display.
class ApplicationModule
{
public:
    // The application's exit status; 1 when the module or its entry cannot be found, with the
    // reason on `error`.
    static int run(int argc, char** argv, const std::filesystem::path& codexHome, const std::filesystem::path& database,
                   std::ostream& error);
};

} // namespace orvane
