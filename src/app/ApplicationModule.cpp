#include "app/ApplicationModule.h"

#include "app/ApplicationEntry.h"

#include <dlfcn.h>

#include <algorithm>
#include <ostream>
#include <system_error>

namespace orvane {
namespace {

// The executable as the kernel started it, links resolved, so that a link to the program in a
// folder of the PATH still finds the module beside the real file.
std::filesystem::path runningExecutable()
{
    std::error_code failure;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path() : executable;
}

} // namespace

std::vector<std::filesystem::path> ApplicationModule::candidates(const std::filesystem::path& executable)
{
    const auto folder = executable.parent_path();
    return {folder / applicationModuleName,
            (folder / ".." / "lib" / "orvane" / applicationModuleName).lexically_normal()};
}

int ApplicationModule::run(int argc, char** argv, const std::filesystem::path& codexHome,
                           const std::filesystem::path& database, std::ostream& error)
{
    const auto executable = runningExecutable();
    if (executable.empty()) {
        error << "orvane: cannot find the running executable to load " << applicationModuleName << '\n';
        return 1;
    }
    const auto places = candidates(executable);
    std::error_code failure;
    const auto found = std::find_if(places.begin(), places.end(),
                                    [&](const auto& place) { return std::filesystem::exists(place, failure); });
    if (found == places.end()) {
        error << "orvane: the desktop module is missing: neither " << places.front().string() << " nor "
              << places.back().string() << " exists\n";
        return 1;
    }
    // Never closed: the application runs until the process ends, and Qt keeps threads and
    // handlers that point into the module.
    void* module = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error << "orvane: cannot load the desktop module: " << dlerror() << '\n';
        return 1;
    }
    const auto entry = reinterpret_cast<ApplicationEntry>(dlsym(module, applicationEntryName));
    if (entry == nullptr) {
        error << "orvane: the desktop module " << found->string() << " has no entry " << applicationEntryName << '\n';
        return 1;
    }
    return entry(argc, argv, codexHome.c_str(), database.c_str());
}

} // namespace orvane
