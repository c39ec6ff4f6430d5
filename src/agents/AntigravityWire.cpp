/*
 * Decodes protocol-buffer fields by shortening a string view from the front. After key() names a
 * field, its payload must be read or skipped before the next key(), or payload bytes would be
 * taken for a key. A failed call may already have consumed bytes, so callers stop there instead of
 * trying again.
 */
#include "agents/AntigravityWire.h"

namespace orvane {
namespace {

constexpr int maximumVarintBytes = 10;

enum WireType { varintType = 0, fixed64Type = 1, lengthType = 2, fixed32Type = 5 };

} // namespace

std::optional<std::uint64_t> AntigravityWire::varint()
{
    std::uint64_t value = 0;
    for (int index = 0; index < maximumVarintBytes; ++index) {
        if (bytes.empty()) {
            return std::nullopt;
        }
        const auto byte = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        // The tenth byte holds bit 63 alone: anything more would overflow or run on.
        if (index == maximumVarintBytes - 1 && byte > 1) {
            return std::nullopt;
        }
        // Each byte adds seven bits, lowest first: 0xAC 0x02 gives 44, then 2 << 7 = 256, together
        // 300.
        value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * index);
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<AntigravityWire::Key> AntigravityWire::key()
{
    if (bytes.empty()) {
        return std::nullopt;
    }
    const auto value = varint();
    if (!value || *value < 8) {
        return std::nullopt;
    }
    const int wireType = static_cast<int>(*value & 7);
    if (wireType == 3 || wireType == 4 || wireType == 6 || wireType == 7) {
        return std::nullopt;
    }
    // The low three bits are the wire type and the rest is the field number: 0x12 is 18, so field
    // 2 of type 2.
    return Key {*value >> 3, wireType};
}

std::optional<std::string_view> AntigravityWire::lengthDelimited()
{
    const auto length = varint();
    // The comparison is made in 64 bits, before the cast to size_t could cut a huge length down.
    if (!length || *length > bytes.size()) {
        return std::nullopt;
    }
    const auto payload = bytes.substr(0, static_cast<std::size_t>(*length));
    bytes.remove_prefix(payload.size());
    return payload;
}

bool AntigravityWire::skip(int wireType)
{
    switch (wireType) {
    case varintType:
        return varint().has_value();
    case fixed64Type:
        return drop(8);
    case lengthType:
        return lengthDelimited().has_value();
    case fixed32Type:
        return drop(4);
    default:
        return false;
    }
}

bool AntigravityWire::drop(std::uint64_t count)
{
    if (count > bytes.size()) {
        return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
    return true;
}

} // namespace orvane
