#include "base/DirectoryWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace orvane {
namespace {

struct FolderCloser
{
    void operator()(DIR* folder) const { closedir(folder); }
};

int openFolder(int at, const char* name, int flags)
{
    int descriptor = -1;
    do {
        descriptor = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

} // namespace

bool DirectoryWalk::Entry::status(struct stat& info) const
{
    return fstatat(folder, entryName.data(), &info, 0) == 0;
}

bool DirectoryWalk::Entry::isFolder() const
{
    if (type != DT_UNKNOWN) {
        return type == DT_DIR;
    }
    // Some file systems do not give the type in the listing.
    struct stat info
    {
    };
    return fstatat(folder, entryName.data(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

std::error_code DirectoryWalk::walk(const std::filesystem::path& root, const Visit& visit)
{
    const int folder = openFolder(AT_FDCWD, root.c_str(), 0);
    if (folder < 0) {
        return {errno, std::generic_category()};
    }
    std::string path = root.native();
    walkFolder(folder, path, visit);
    return {};
}

// Takes the descriptor over. `path` is the folder's path on entry and may hold anything after.
void DirectoryWalk::walkFolder(int folder, std::string& path, const Visit& visit)
{
    const std::unique_ptr<DIR, FolderCloser> listing(fdopendir(folder));
    if (!listing) {
        close(folder);
        return;
    }
    std::size_t base = path.size();
    if (base > 0 && path.back() != '/') {
        path += '/';
        ++base;
    }
    while (const dirent* item = readdir(listing.get())) {
        const std::string_view name(item->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        path.resize(base);
        path += name;
        const Entry entry(folder, name, path, item->d_type);
        if (!visit(entry) || !entry.isFolder()) {
            continue;
        }
        // Not through a link: the walk stays inside the tree it was given.
        if (const int inner = openFolder(folder, item->d_name, O_NOFOLLOW); inner >= 0) {
            walkFolder(inner, path, visit);
        }
    }
}

} // namespace orvane
