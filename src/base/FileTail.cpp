/*
 * Keeps the reading position and the buffers behind the line loop of the header's readLines().
 * That loop calls prepareStart() once, then fill() for each block, and gather() for pieces of
 * lines that cross a block's end. Bytes are read with pread at `position`, so the descriptor's own
 * offset plays no part and holds() can look elsewhere without disturbing the reading. `consumed`
 * trails `position` while a line is unfinished.
 */
#include "base/FileTail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace orvane {

std::string FileTail::Identity::text() const
{
    return std::to_string(device) + ":" + std::to_string(inode);
}

FileTail::Identity FileTail::Identity::parse(std::string_view text)
{
    Identity identity;
    const char* const end = text.data() + text.size();
    const auto device = std::from_chars(text.data(), end, identity.device);
    // "2049:77" gives device 2049 and inode 77; "2049", "2049:" and "2049:77x" all give the zero
    // identity.
    if (device.ec != std::errc() || device.ptr == end || *device.ptr != ':') {
        return {};
    }
    const auto inode = std::from_chars(device.ptr + 1, end, identity.inode);
    if (inode.ec != std::errc() || inode.ptr != end) {
        return {};
    }
    return identity;
}

bool FileTail::unchanged(const std::filesystem::path& file, const Mark& mark)
{
    struct stat status
    {
    };
    // The size must be equal, so a file that shrank counts as changed too.
    return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && endOf(status) == mark;
}

FileTail::Mark FileTail::endOf(const struct stat& status)
{
    return {{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
            static_cast<std::uint64_t>(status.st_size)};
}

// The padding lies behind the block, so a line ending at the block's last byte still has readable
// bytes after it.
FileTail::FileTail(std::size_t lineLimit, std::size_t blockSize, std::size_t padding)
    : lineLimit(lineLimit)
    , blockSize(blockSize)
    , padding(padding)
    , blockBytes(std::make_unique_for_overwrite<char[]>(blockSize + padding))
{
}

std::error_code FileTail::open(const std::filesystem::path& file)
{
    // Cleared first, so a failed open leaves nothing of the file before.
    openedIdentity = {};
    openedSize = 0;
    startAt(0, false);
    descriptor.reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!descriptor.valid()) {
        return {errno, std::generic_category()};
    }
    struct stat status
    {
    };
    if (fstat(descriptor.get(), &status) != 0) {
        // Taken before close(), which may overwrite errno.
        const std::error_code error(errno, std::generic_category());
        close();
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        close();
        return std::make_error_code(std::errc::invalid_argument);
    }
    openedIdentity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    openedSize = static_cast<std::uint64_t>(status.st_size);
    return {};
}

bool FileTail::resume(const Mark& mark)
{
    const bool taken = mark.identity == openedIdentity && mark.offset <= openedSize;
    startAt(taken ? mark.offset : 0, false);
    checkLineStart = taken && mark.offset > 0;
    return taken;
}

void FileTail::startInsideLine(std::uint64_t offset)
{
    startAt(offset, true);
}

// Drops a half-gathered line but keeps its buffer for reuse.
void FileTail::startAt(std::uint64_t offset, bool insideLine)
{
    consumed = offset;
    position = offset;
    pendingSize = 0;
    skipping = insideLine;
    checkLineStart = false;
}

std::error_code FileTail::prepareStart()
{
    if (!checkLineStart) {
        return {};
    }
    // Asked once for each resume. For a mark at 120 the byte at 119 is read: a line feed means a
    // line starts at 120, anything else that the mark stands inside a line whose rest is skipped.
    checkLineStart = false;
    char before = 0;
    ssize_t got = 0;
    while ((got = pread(descriptor.get(), &before, 1, static_cast<off_t>(position - 1))) < 0 && errno == EINTR) { }
    if (got < 0) {
        return {errno, std::generic_category()};
    }
    skipping = got == 1 && before != '\n';
    return {};
}

// Leaves `position` to the caller; `filled` of 0 means the end of the file.
std::error_code FileTail::fill(std::size_t wanted, std::size_t& filled)
{
    while (true) {
        const ssize_t got = pread(descriptor.get(), blockBytes.get(), wanted, static_cast<off_t>(position));
        if (got >= 0) {
            filled = static_cast<std::size_t>(got);
            return {};
        }
        if (errno != EINTR) {
            return {errno, std::generic_category()};
        }
    }
}

bool FileTail::holds(std::uint64_t end, std::string_view bytes) const
{
    // Also keeps the unsigned subtraction below from wrapping: 3 bytes before end 10 are read at
    // 7, but before end 2 there is no such place.
    if (bytes.size() > end || end > openedSize) {
        return false;
    }
    std::string found(bytes.size(), '\0');
    ssize_t got = 0;
    while ((got = pread(descriptor.get(), found.data(), found.size(), static_cast<off_t>(end - bytes.size()))) < 0
           && errno == EINTR) { }
    return got == static_cast<ssize_t>(bytes.size()) && found == bytes;
}

void FileTail::gather(std::string_view piece)
{
    if (skipping) {
        return;
    }
    // The line is given up as soon as it passes the limit; readLines() ends the skipping at its
    // line feed.
    if (pendingSize + piece.size() > lineLimit) {
        pendingSize = 0;
        skipping = true;
        return;
    }
    const std::size_t needed = pendingSize + piece.size() + padding;
    if (needed > pendingCapacity) {
        // Doubling keeps copies few, and the cap never cuts below `needed`, since the limit was
        // tested above. With limit 1000, padding 64 and capacity 600, a need of 700 gives 1064
        // rather than 1200.
        const std::size_t capacity = std::min(std::max(needed, pendingCapacity * 2), lineLimit + padding);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (pendingSize > 0) {
            std::memcpy(grown.get(), pendingBytes.get(), pendingSize);
        }
        pendingBytes = std::move(grown);
        pendingCapacity = capacity;
    }
    std::memcpy(pendingBytes.get() + pendingSize, piece.data(), piece.size());
    pendingSize += piece.size();
}

} // namespace orvane
