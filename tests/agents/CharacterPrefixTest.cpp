/*
 * Checks that characterPrefix cuts by user-perceived characters, not by bytes or code points, and
 * returns a shorter text whole.
 */
#include "agents/CharacterPrefix.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(CharacterPrefixTest, CountsUserPerceivedCharacters)
{
    const std::string accented = "e\xCC\x81"; // e + combining acute
    // Eleven bytes and three code points, yet one character: a cut at 2 keeps the whole family and
    // the x.
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman ZWJ girl
    const std::tuple<std::string, std::size_t, std::string> cases[] = {
        {"short", 160, "short"},
        {"abcdef", 3, "abc"},
        {accented + accented + accented, 2, accented + accented},
        {family + "x" + family, 2, family + "x"},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 2, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"", 0, ""},
    };
    for (const auto& [text, count, prefix] : cases) {
        EXPECT_EQ(characterPrefix(text, count), prefix) << text;
    }
}

} // namespace
} // namespace orvane
