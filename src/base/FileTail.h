#pragma once

#include "base/FileDescriptor.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane {

// Reads the lines another program appended to a log since the last read, one file at a time:
// open(), then resume() or startInsideLine(), then read(). One rule for every tailer:
// - a file is told by device and inode; a mark of another file, or one past the end of a file that
//   shrank, starts the file over from its start;
// - only regular files are read, opened without blocking, so a pipe or device under a log's name
//   can never hold the reader;
// - a line longer than the limit is skipped up to its line break without ever being held whole,
//   even across reads: a mark may stand inside such a line, and reading goes on skipping from there;
// - an unfinished last line is left for a later read: the mark stays before it.
// Lines are handed out without their line feed, each followed by at least `padding` readable bytes
// (for parsers that read a little past the end). The buffers are kept from file to file.
class FileTail
{
public:
    // One file, whatever its name: a log replaced by another under the same name differs.
    struct Identity
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;

        // "device:inode", the form callers store.
        std::string text() const;
        // The identity of a stored text; a text not of that form matches no file.
        static Identity parse(std::string_view text);

        bool operator==(const Identity&) const = default;
    };

    // Where reading stopped: after the last line break taken, or inside an overlong line.
    struct Mark
    {
        Identity identity;
        std::uint64_t offset = 0;

        bool operator==(const Mark&) const = default;
    };

    static constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

    explicit FileTail(std::size_t lineLimit, std::size_t blockSize = 65536, std::size_t padding = 0);

    // True when the file under the name is still the mark's and holds nothing past it. Decided
    // from the name alone, without opening the file: the check of every refresh, where most logs
    // did not change.
    static bool unchanged(const std::filesystem::path& file, const Mark& mark);
    // The mark at the end of a file of this status.
    static Mark endOf(const struct stat& status);

    // Opens the file and reads from its start unless positioned otherwise. Fails for a file that
    // cannot be opened and, with std::errc::invalid_argument, for anything but a regular file.
    std::error_code open(const std::filesystem::path& file);
    // The descriptor is closed by the next open(), the end of read() or this.
    void close() { descriptor.reset(); }

    // What open() found.
    const Identity& identity() const { return openedIdentity; }
    std::uint64_t size() const { return openedSize; }

    // Goes on from the mark when it is of the same file and within it; otherwise from the start.
    // True when the mark was taken.
    bool resume(const Mark& mark);
    // Starts at the offset as if inside a line: everything up to the next line break is skipped.
    void startInsideLine(std::uint64_t offset);

    // Hands every complete line from the position to the end of the file, or to `budget` bytes
    // further, to onLine(std::string_view). offset() is past that line's line feed when onLine runs.
    template<typename OnLine> std::error_code read(OnLine&& onLine, std::uint64_t budget = unlimited)
    {
        return readLines(onLine, budget, false);
    }
    // The same for a file read to its end rather than tailed: an unfinished last line is handed out
    // as well, last.
    template<typename OnLine> std::error_code readWhole(OnLine&& onLine, std::uint64_t budget = unlimited)
    {
        return readLines(onLine, budget, true);
    }

    // Where the next read goes on.
    std::uint64_t offset() const { return consumed; }
    Mark mark() const { return {openedIdentity, consumed}; }
    // Whether the opened file holds these bytes just before `end`; false also when it cannot be read.
    bool holds(std::uint64_t end, std::string_view bytes) const;

    // How far the last read took bytes from the file, lines or not.
    std::uint64_t readEnd() const { return position; }

private:
    const std::size_t lineLimit;
    const std::size_t blockSize;
    const std::size_t padding;
    FileDescriptor descriptor;
    Identity openedIdentity;
    std::uint64_t openedSize = 0;
    std::unique_ptr<char[]> blockBytes;
    std::unique_ptr<char[]> pendingBytes;
    std::size_t pendingCapacity = 0;
    std::size_t pendingSize = 0;
    bool skipping = false;
    // A resumed mark: the byte before it tells whether a line starts there.
    bool checkLineStart = false;
    std::uint64_t consumed = 0;
    // File position of the next byte read into the block.
    std::uint64_t position = 0;

    void startAt(std::uint64_t offset, bool insideLine);
    std::error_code prepareStart();
    std::error_code fill(std::size_t wanted, std::size_t& filled);
    void gather(std::string_view piece);
    template<typename OnLine> std::error_code readLines(OnLine& onLine, std::uint64_t budget, bool unfinishedToo);
};

template<typename OnLine> std::error_code FileTail::readLines(OnLine& onLine, std::uint64_t budget, bool unfinishedToo)
{
    if (const auto error = prepareStart()) {
        close();
        return error;
    }
    const char* const begin = blockBytes.get();
    std::uint64_t remaining = budget;
    while (remaining > 0) {
        std::size_t filled = 0;
        if (const auto error = fill(static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, remaining)), filled)) {
            close();
            return error;
        }
        if (filled == 0) {
            break;
        }
        remaining -= filled;
        const std::uint64_t blockStart = position;
        position += filled;
        const char* const end = begin + filled;
        const char* cursor = begin;
        while (cursor < end) {
            const auto* lineFeed
                = static_cast<const char*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
            if (lineFeed == nullptr) {
                gather(std::string_view(cursor, static_cast<std::size_t>(end - cursor)));
                break;
            }
            const std::string_view piece(cursor, static_cast<std::size_t>(lineFeed - cursor));
            cursor = lineFeed + 1;
            consumed = blockStart + static_cast<std::uint64_t>(cursor - begin);
            if (pendingSize == 0 && !skipping) {
                if (piece.size() <= lineLimit) {
                    onLine(piece);
                }
                continue;
            }
            gather(piece);
            if (!skipping) {
                onLine(std::string_view(pendingBytes.get(), pendingSize));
            }
            pendingSize = 0;
            skipping = false;
        }
    }
    if (unfinishedToo && pendingSize > 0 && !skipping) {
        onLine(std::string_view(pendingBytes.get(), pendingSize));
        consumed = position;
    }
    // What was skipped stays skipped: the next read goes on inside the overlong line.
    if (skipping) {
        consumed = position;
    }
    pendingSize = 0;
    close();
    return {};
}

} // namespace orvane
