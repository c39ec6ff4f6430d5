#include "base/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace orvane {
namespace {

constexpr mode_t ownerOnly = 0700;

[[noreturn]] void fail(const char* what, const std::filesystem::path& folder, int error)
{
    throw std::filesystem::filesystem_error(what, folder, std::error_code(error, std::generic_category()));
}

} // namespace

void PrivateFolder::create(const std::filesystem::path& folder)
{
    // The folder is there on nearly every call (the hook runs on every tool use): one look suffices.
    struct stat status
    {
    };
    if (stat(folder.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) {
            fail("not a folder", folder, ENOTDIR);
        }
        return;
    }
    if (errno != ENOENT) {
        fail("cannot look at the folder", folder, errno);
    }
    if (const auto parent = folder.parent_path(); !parent.empty() && parent != folder) {
        create(parent);
    }
    if (mkdir(folder.c_str(), ownerOnly) != 0) {
        // Made by another process meanwhile.
        if (errno == EEXIST && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return;
        }
        fail("cannot make the folder", folder, errno);
    }
    // The creation mask may have taken the owner's rights away.
    if (chmod(folder.c_str(), ownerOnly) != 0) {
        fail("cannot set the folder's mode", folder, errno);
    }
}

} // namespace orvane
