#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A cursor over protocol-buffer bytes that consumes from the front. It never reads past its buffer:
// whatever is truncated, too long or of a wire type we cannot skip ends the message instead.
class AntigravityWire
{
public:
    struct Key
    {
        std::uint64_t field = 0;
        int wireType = 0;
    };

    explicit AntigravityWire(std::string_view bytes)
        : bytes(bytes)
    {
    }
    // The reader only looks at the bytes: a temporary would be gone before the first read.
    explicit AntigravityWire(std::string&&) = delete;

    bool atEnd() const { return bytes.empty(); }
    std::size_t remaining() const { return bytes.size(); }

    // An unsigned base-128 varint of at most ten bytes; none when truncated, longer or above 64 bits.
    // The bytes read so far stay consumed.
    std::optional<std::uint64_t> varint();

    // The next field's key; none at the end, on an unreadable key, field number 0 or a group or
    // reserved wire type, all of which end the message.
    std::optional<Key> key();

    // The payload of a length-delimited field; none when the length reaches past the end.
    std::optional<std::string_view> lengthDelimited();

    // Drops the field's payload; false when it cannot be skipped, which ends the message.
    bool skip(int wireType);

private:
    std::string_view bytes;

    bool drop(std::uint64_t count);
};

} // namespace orvane
