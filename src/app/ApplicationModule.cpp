/*
 * Gets the desktop module's C entry through ModuleLoader and calls it, passing both paths as C
 * strings that stay valid until the entry returns.
 */
#include "app/ApplicationModule.h"

#include "app/ApplicationEntry.h"
#include "app/ModuleLoader.h"

namespace orvane {

int ApplicationModule::run(int argc, char** argv, const std::filesystem::path& codexHome,
                           const std::filesystem::path& database, std::ostream& error)
{
    const auto entry = reinterpret_cast<ApplicationEntry>(
        ModuleLoader::entry(applicationModuleName, applicationEntryName, "desktop module", error));
    if (entry == nullptr) {
        return 1;
    }
    return entry(argc, argv, codexHome.c_str(), database.c_str());
}

} // namespace orvane
