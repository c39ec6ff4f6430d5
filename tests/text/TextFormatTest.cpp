/*
 * Pins down how formatText pairs a template with its typed argument list: %@ takes a string, %lld
 * a 64-bit integer, and any mismatch throws std::invalid_argument.
 */
#include "text/TextFormat.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(TextFormatTest, FillsPlaceholdersInOrder)
{
    EXPECT_EQ(
        formatText("%@  5h left %@  Weekly left %@", {std::string("Codex"), std::string("80%"), std::string("-")}),
        "Codex  5h left 80%  Weekly left -");
    // The minimum is written as a subtraction because 9223372036854775808 itself overflows a
    // signed 64-bit literal before the minus applies.
    EXPECT_EQ(formatText("全部 %lld 个", {std::int64_t {-9223372036854775807 - 1}}), "全部 -9223372036854775808 个");
    EXPECT_EQ(formatText("%lld log files", {std::int64_t {1234567}}), "1234567 log files");
    EXPECT_EQ(formatText("no placeholders", {}), "no placeholders");
}

TEST(TextFormatTest, ArgumentsAndStrayPercentSignsAreNeverReadAsFormats)
{
    // Inserted text must not be rescanned, or its %@ would demand a second argument.
    EXPECT_EQ(formatText("Read failed. %@", {std::string("%@ %lld %n %s")}), "Read failed. %@ %lld %n %s");
    // Only %@ consumes an argument here; "% ", "%d" and the final "%" stay literal.
    EXPECT_EQ(formatText("100% of %@ %d%", {std::string("x")}), "100% of x %d%");
}

TEST(TextFormatTest, ArgumentsThatDoNotFitThePlaceholdersAreRefused)
{
    EXPECT_THROW(formatText("%@ and %@", {std::string("one")}), std::invalid_argument);
    // Surplus arguments throw too, not just missing ones.
    EXPECT_THROW(formatText("%@", {std::string("one"), std::string("two")}), std::invalid_argument);
    // Types must match exactly: the string "12" is not parsed into a number, nor is the integer 12
    // below turned into text.
    EXPECT_THROW(formatText("%lld files", {std::string("12")}), std::invalid_argument);
    EXPECT_THROW(formatText("%@ usage", {std::int64_t {12}}), std::invalid_argument);
}

} // namespace
} // namespace orvane
