#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace orvane {

// Splits a Codex log read in blocks into lines. A line that fits in one block is handed out where it
// lies; only a line that crosses a block boundary is gathered in the pending buffer, which never grows
// beyond lineLimit: a longer line is skipped whole. Every line handed out is followed by at least
// `padding` readable bytes, so the JSON parser can read it in place.
class CodexLineBuffer
{
public:
    static constexpr std::size_t blockSize = 262'144;
    static constexpr std::size_t lineLimit = 1'048'576;
    static constexpr std::size_t padding = 64;

    CodexLineBuffer();

    // Starts a file read from the given byte offset. With `skippedTo`, the line that begins at the
    // offset was found too long by an earlier read, which passed over it up to that position: reading
    // goes on from there, still skipping until the line ends.
    void restart(std::uint64_t offset, std::optional<std::uint64_t> skippedTo = std::nullopt);

    // Where the next block is read to, blockSize bytes.
    char* block() { return blockBytes.get(); }

    // Splits the first `filled` bytes of block(), calling onLine(line) for every line completed by a
    // line feed. offset() is already past that line feed when onLine runs.
    template<typename OnLine> void split(std::size_t filled, OnLine&& onLine);

    // The file position just after the last line feed seen.
    std::uint64_t offset() const { return consumed; }
    // While the last line is being skipped as too long: the file position read to, where a later
    // read of the file resumes.
    std::optional<std::uint64_t> skippedTo() const
    {
        return skipping ? std::optional<std::uint64_t>(blockStart) : std::nullopt;
    }

private:
    std::unique_ptr<char[]> blockBytes;
    std::unique_ptr<char[]> pendingBytes;
    std::size_t pendingSize = 0;
    bool skipping = false;
    std::uint64_t consumed = 0;
    // File position of the first byte of block().
    std::uint64_t blockStart = 0;

    void gather(std::string_view piece);
};

template<typename OnLine> void CodexLineBuffer::split(std::size_t filled, OnLine&& onLine)
{
    const char* const begin = blockBytes.get();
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
    blockStart += filled;
}

} // namespace orvane
