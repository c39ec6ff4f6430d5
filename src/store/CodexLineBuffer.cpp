/*
 * Allocates both buffers once and keeps the state of a line that crosses blocks: restart resets it
 * for a file, and gather collects the pieces that split passes on.
 */
#include "store/CodexLineBuffer.h"

#include <simdjson.h>

namespace orvane {

static_assert(CodexLineBuffer::padding >= simdjson::SIMDJSON_PADDING);

CodexLineBuffer::CodexLineBuffer()
    : blockBytes(std::make_unique<char[]>(blockSize + padding))
    , pendingBytes(std::make_unique<char[]>(lineLimit + padding))
{
}

void CodexLineBuffer::restart(std::uint64_t offset, std::optional<std::uint64_t> skippedTo)
{
    pendingSize = 0;
    skipping = skippedTo.has_value();
    consumed = offset;
    blockStart = skippedTo.value_or(offset);
}

void CodexLineBuffer::gather(std::string_view piece)
{
    if (skipping) {
        return;
    }
    // A line of exactly lineLimit bytes still fits; one more drops it.
    if (pendingSize + piece.size() > lineLimit) {
        pendingSize = 0;
        skipping = true;
        return;
    }
    std::memcpy(pendingBytes.get() + pendingSize, piece.data(), piece.size());
    pendingSize += piece.size();
}

} // namespace orvane
