/*
 * Checks that trimming strips Unicode spaces and line breaks from both ends but keeps those in
 * between, and that lowercasing can lengthen text: İ becomes i followed by a combining dot.
 */
#include "host/UnicodeText.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(UnicodeTextTest, TrimsUnicodeSpaceAndLineBreaksAtTheEndsOnly)
{
    EXPECT_EQ(UnicodeText::trimmed(" \t\r\n\u00A0\u3000\u2028a \u3000b\u0085\u2009"), "a \u3000b");
    EXPECT_EQ(UnicodeText::trimmed("\u3000 \n"), "");
    EXPECT_EQ(UnicodeText::trimmed(""), "");
    EXPECT_EQ(UnicodeText::trimmed("会话"), "会话");
}

TEST(UnicodeTextTest, LowercasesTheWholeOfUnicode)
{
    EXPECT_EQ(UnicodeText::lowercased("Claude CODE"), "claude code");
    EXPECT_EQ(UnicodeText::lowercased("ÄÖÜ ΣΟΦΊΑ Ж"), "äöü σοφία ж");
    EXPECT_EQ(UnicodeText::lowercased("İ"), "i\u0307");
    EXPECT_EQ(UnicodeText::lowercased("线程"), "线程");
}

} // namespace
} // namespace orvane
