#include "base/BoundedFile.h"

#include "base/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvane {
namespace {

constexpr std::uintmax_t growthChunk = 65536;
// Files that tell no size (those of /proc) nearly all fit this; each byte of a chunk is cleared
// before it is read into, which for a whole chunk costs more than the read.
constexpr std::uintmax_t firstUntoldChunk = 4096;

} // namespace

BoundedFile::Result BoundedFile::read(const std::filesystem::path& file, std::uintmax_t maximumSize, Links links)
{
    Result result;
    const int noFollow = links == Links::refuse ? O_NOFOLLOW : 0;
    FileDescriptor descriptor(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow));
    if (descriptor.get() < 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? Status::notExist : Status::failed;
        return result;
    }
    struct stat info
    {
    };
    if (fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maximumSize) {
        result.status = Status::exceedSize;
        return result;
    }
    // Room for the look past the end below, so a file that did not grow is never copied to a
    // larger buffer; the spare bytes also let JSON parsers read the last line in place.
    result.data.reserve(
        static_cast<std::size_t>(std::min<std::uintmax_t>(maximumSize + 1, info.st_size + growthChunk)));
    result.data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
        if (filled == result.data.size()) {
            // The file may have grown since fstat: look one byte further first, so that a file
            // that did not grow (nearly always) costs no cleared chunk, then a chunk at a time,
            // within the bound. Files of /proc tell no size and go by chunks at once, a small one
            // first.
            if (result.data.size() >= maximumSize + 1) {
                result.status = Status::exceedSize;
                result.data.clear();
                return result;
            }
            const bool toldSize = info.st_size > 0 && filled == static_cast<std::size_t>(info.st_size);
            const std::uintmax_t step = toldSize ? 1 : (filled == 0 ? firstUntoldChunk : growthChunk);
            const std::uintmax_t grown = std::min<std::uintmax_t>(maximumSize + 1, result.data.size() + step);
            result.data.resize(static_cast<std::size_t>(grown));
        }
        const ssize_t got = ::read(descriptor.get(), result.data.data() + filled, result.data.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.data.clear();
            return result;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maximumSize) {
        result.status = Status::exceedSize;
        result.data.clear();
        return result;
    }
    result.data.resize(filled);
    result.status = Status::ok;
    return result;
}

} // namespace orvane
