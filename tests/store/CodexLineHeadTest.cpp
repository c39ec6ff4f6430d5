#include "store/CodexLineHead.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(CodexLineHeadTest, ClosesUpColonSpacesAndRepairsUtf8)
{
    const struct
    {
        std::string line;
        std::string head;
    } cases[] = {
        {R"({"type": "response_item", "payload": {"type":"message"}})",
         R"({"type":"response_item", "payload":{"type":"message"}})"},
        // Only one space goes with each colon, as a plain left-to-right replacement does.
        {R"({"a":  "b"})", R"({"a": "b"})"},
        {"caf\xC3\xA9 \xE4\xB8\xAD", "caf\xC3\xA9 \xE4\xB8\xAD"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        // One replacement for a truncated sequence, one for each byte that cannot start one.
        {"\xE2\x82"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"\xF0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    CodexLineHead head;
    for (const auto& item : cases) {
        EXPECT_EQ(head.read(item.line), item.head) << item.line;
    }
}

TEST(CodexLineHeadTest, TakesOnlyTheFirstBytesAndReplacesACutCharacter)
{
    CodexLineHead head;
    EXPECT_EQ(head.read(std::string(600, 'x')), std::string(512, 'x'));
    // A colon on the last byte keeps itself: the space after it lies outside the head.
    EXPECT_EQ(head.read(std::string(511, 'x') + ": y"), std::string(511, 'x') + ":");
    // "中" is three bytes; starting it on byte 511 cuts it in two.
    EXPECT_EQ(head.read(std::string(510, 'x') + "\xE4\xB8\xAD"), std::string(510, 'x') + "\xEF\xBF\xBD");
}

TEST(CodexLineHeadTest, RepairedLineReplacesOnlyWhatIsNotText)
{
    const struct
    {
        std::string line;
        std::string repaired;
    } cases[] = {
        {R"({"a":"plain"} rest)", R"({"a":"plain"} rest)"},
        {R"("a\"b\\c\/\n\t")", R"("a\"b\\c\/\n\t")"},
        {R"("\u00e9\u4E2D\ud83d\ude00")", R"("\u00e9\u4E2D\ud83d\ude00")"},
        // Lone or reversed surrogates, bad hexadecimal digits and unknown escapes each become U+FFFD.
        {R"("\ud800x\udc00\ude00\ud83d")", R"("\uFFFDx\uFFFD\uFFFD\uFFFD")"},
        {R"("\uzzzz\q")", R"("\uFFFDzzzz\uFFFD")"},
        {"\"caf\xE9\"", "\"caf\uFFFD\""},
        {"\xF0\x80", "\uFFFD\uFFFD"},
        // What is cut short stays so.
        {R"("open)", R"("open)"},
        {R"("\)", R"("\)"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(CodexLineHead::repaired(item.line), item.repaired) << item.line;
    }
}

} // namespace
} // namespace orvane
