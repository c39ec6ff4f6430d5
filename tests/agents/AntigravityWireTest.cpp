/*
 * Feeds hand-made protobuf bytes to AntigravityWire and checks what each call returns and how many
 * bytes it leaves. A message is read as a key, followed by a varint, a payload or a skip, all
 * moving one shared position, so the calls have to follow the order of the bytes.
 */
#include "agents/AntigravityWire.h"

#include "support/ProtoEncoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orvane {
namespace {

namespace proto = testing::proto;

TEST(AntigravityWireTest, ReadsVarintsOfAtMostTenBytes)
{
    struct Case
    {
        std::string bytes;
        std::optional<std::uint64_t> value;
        std::size_t remaining;
    };
    // Nine bytes give 9 * 7 = 63 bits, so a tenth can add just one: 0x01 completes the largest
    // 64-bit value, while 0x02 would need bit 64.
    const std::string nineHigh(9, '\xFF');
    const Case cases[] = {
        {std::string(1, '\0'), 0, 0},
        {"\x96\x01", 150, 0},
        {"\x7F\x05", 127, 1},
        {nineHigh + '\x01', std::numeric_limits<std::uint64_t>::max(), 0},
        {nineHigh + '\x02', std::nullopt, 0}, // above 64 bits
        {std::string(10, '\x80') + '\x00', std::nullopt, 1}, // an eleventh byte
        {"\x80\x80", std::nullopt, 0}, // ends before its last byte
        {"", std::nullopt, 0},
    };
    for (const auto& item : cases) {
        AntigravityWire wire(item.bytes);
        EXPECT_EQ(wire.varint(), item.value) << ::testing::PrintToString(item.bytes);
        EXPECT_EQ(wire.remaining(), item.remaining) << ::testing::PrintToString(item.bytes);
    }
}

TEST(AntigravityWireTest, KeysEndTheMessageAtFieldZeroAndUnskippableTypes)
{
    for (const int wireType : {3, 4, 6, 7}) {
        const std::string bytes = proto::key(1, wireType);
        AntigravityWire wire(bytes);
        EXPECT_FALSE(wire.key().has_value()) << wireType;
    }
    // The reader looks at bytes it does not own, so each message outlives its reader.
    const std::string fieldZeroBytes = proto::key(0, 0) + proto::number(1, 5);
    // A valid field follows the zero key, so the empty result comes from field 0 and not from
    // running out of bytes.
    AntigravityWire fieldZero(fieldZeroBytes);
    EXPECT_FALSE(fieldZero.key().has_value());

    // Field 21 with wire type 0 gives the key 21 * 8 = 168, which takes two bytes, so the key
    // itself is tested as a longer varint.
    const std::string goodBytes = proto::number(21, 7);
    AntigravityWire good(goodBytes);
    const auto key = good.key();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->field, 21u);
    EXPECT_EQ(key->wireType, 0);
    EXPECT_EQ(good.varint(), 7u);
    EXPECT_FALSE(good.key().has_value());
}

TEST(AntigravityWireTest, SkipsByWireTypeWithoutReadingPastTheEnd)
{
    struct Case
    {
        std::string bytes;
        int wireType;
        bool skipped;
        std::size_t remaining;
    };
    // A refused fixed-size skip consumes nothing, while a refused length-delimited one has already
    // consumed the length: for 4 + "abc" the 3 payload bytes remain. The huge lengths catch a
    // bounds check that overflows when it adds the length to the position.
    const Case cases[] = {
        {proto::varint(300) + "x", 0, true, 1},
        {std::string(8, 'a') + "x", 1, true, 1},
        {std::string(7, 'a'), 1, false, 7},
        {proto::varint(3) + "abcx", 2, true, 1},
        {proto::varint(4) + "abc", 2, false, 3}, // length past the end
        {proto::varint(std::uint64_t(1) << 63) + "abc", 2, false, 3}, // huge length
        {proto::varint(std::numeric_limits<std::uint64_t>::max()), 2, false, 0},
        {"abcdx", 5, true, 1},
        {"abc", 5, false, 3},
        {"abc", 3, false, 3},
    };
    for (const auto& item : cases) {
        AntigravityWire wire(item.bytes);
        EXPECT_EQ(wire.skip(item.wireType), item.skipped) << ::testing::PrintToString(item.bytes);
        EXPECT_EQ(wire.remaining(), item.remaining) << ::testing::PrintToString(item.bytes);
    }
}

TEST(AntigravityWireTest, LengthDelimitedGivesThePayload)
{
    const std::string bytes = proto::bytes(1, "gemini") + "rest";
    AntigravityWire wire(bytes);
    ASSERT_TRUE(wire.key().has_value());
    EXPECT_EQ(wire.lengthDelimited(), "gemini");
    EXPECT_EQ(wire.remaining(), 4u);
}

} // namespace
} // namespace orvane
