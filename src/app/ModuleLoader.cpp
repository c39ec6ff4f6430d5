#include "app/ModuleLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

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

// Where the module `file` may be, first match wins: beside the executable (the build tree), then
// "../lib/orvane" from the executable's folder (an installed tree).
std::vector<std::filesystem::path> candidates(const std::filesystem::path& executable, const char* file)
{
    const auto folder = executable.parent_path();
    return {folder / file, (folder / ".." / "lib" / "orvane" / file).lexically_normal()};
}

} // namespace

void* ModuleLoader::address(const char* file, const char* entry, const char* what, std::ostream& error)
{
    const auto executable = runningExecutable();
    if (executable.empty()) {
        error << "orvane: cannot find the running executable to load " << file << '\n';
        return nullptr;
    }
    const auto places = candidates(executable, file);
    std::error_code failure;
    const auto found = std::find_if(places.begin(), places.end(),
                                    [&](const auto& place) { return std::filesystem::exists(place, failure); });
    if (found == places.end()) {
        error << "orvane: the " << what << " is missing: neither " << places.front().string() << " nor "
              << places.back().string() << " exists\n";
        return nullptr;
    }
    // Never closed: what runs from a module may leave threads and handlers that point into it
    // until the process ends.
    void* module = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error << "orvane: cannot load the " << what << ": " << dlerror() << '\n';
        return nullptr;
    }
    void* address = dlsym(module, entry);
    if (address == nullptr) {
        error << "orvane: the " << what << ' ' << found->string() << " has no entry " << entry << '\n';
    }
    return address;
}

} // namespace orvane
