/*
 * Encodes single fields as byte strings, which callers join into a message; a nested message goes
 * in as the payload of bytes().
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::testing {

// Just enough of the protocol-buffer wire format to write the blobs other programs store.
namespace proto {

// Seven bits a byte, lowest first, with the high bit set on all but the last: 300 gives AC 02, and
// 0 gives one zero byte.
inline std::string varint(std::uint64_t value)
{
    std::string bytes;
    while (value >= 0x80) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes += static_cast<char>(value);
    return bytes;
}

inline std::string key(std::uint64_t field, int wireType)
{
    // The wire type fills the low three bits: field 2 with type 2 gives 0x12.
    return varint(field << 3 | static_cast<std::uint64_t>(wireType));
}

inline std::string number(std::uint64_t field, std::uint64_t value)
{
    return key(field, 0) + varint(value);
}

inline std::string bytes(std::uint64_t field, std::string_view payload)
{
    return key(field, 2) + varint(payload.size()) + std::string(payload);
}

inline std::string timestamp(std::uint64_t seconds, std::uint64_t nanoseconds = 0)
{
    return number(1, seconds) + (nanoseconds == 0 ? std::string() : number(2, nanoseconds));
}

} // namespace proto
} // namespace orvane::testing
