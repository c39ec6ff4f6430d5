/*
 * Checks the text form in which a file cursor is stored: what a fresh one looks like, that
 * encoding and decoding give back an equal cursor, and which texts are refused with a JsonError.
 */
#include "store/FileCursor.h"

#include "text/JsonError.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(FileCursorTest, FreshCursorHasThePlaceholders)
{
    const FileCursor cursor;
    EXPECT_EQ(cursor.project, "未归属目录");
    EXPECT_EQ(cursor.model, "未记录模型");
    // Optional members that are not set are left out of the text altogether, not written as null.
    EXPECT_EQ(cursor.encoded(),
              R"({"offset":0,"identity":"","project":"未归属目录","model":"未记录模型","session":"","turn":""})");
}

TEST(FileCursorTest, RoundTripsEveryField)
{
    FileCursor cursor;
    // Too large for 32 bits, so a narrower offset would show up here.
    cursor.offset = 1ull << 40;
    cursor.identity = "2049:77";
    cursor.project = "/work/app";
    cursor.model = "gpt-5";
    cursor.session = "019a";
    cursor.turn = "t1";
    cursor.previous = TokenUsage {10, 5, 3, 1};
    cursor.generationStart = 1.5;
    cursor.generationEnd = 2.25;
    // Set to false rather than left unset: the two are different states, and both must survive.
    cursor.running = false;
    cursor.turnStartedAt = 1;
    cursor.updatedAt = 3;
    cursor.lastSpeed = 40;
    cursor.lastSpeedAt = 2;
    cursor.historySpeed = 30;
    cursor.historySpeedAt = 1.75;
    cursor.threadUsageIndexed = true;
    EXPECT_EQ(FileCursor::decoded(cursor.encoded()), cursor);
}

TEST(FileCursorTest, RequiresTheSixTextAndOffsetMembers)
{
    // Identity, session and turn may be empty but must be present.
    EXPECT_NO_THROW(
        FileCursor::decoded(R"({"offset":3,"identity":"","project":"p","model":"m","session":"","turn":""})"));
    // In order: no offset, no identity, a negative offset, a number where running needs a boolean,
    // text that is no JSON, and JSON that is no object.
    for (const char* broken : {
             R"({"identity":"","project":"p","model":"m","session":"","turn":""})",
             R"({"offset":3,"project":"p","model":"m","session":"","turn":""})",
             R"({"offset":-1,"identity":"","project":"p","model":"m","session":"","turn":""})",
             R"({"offset":3,"identity":"","project":"p","model":"m","session":"","turn":"","running":1})",
             "not json",
             "[]",
         }) {
        EXPECT_THROW(FileCursor::decoded(broken), JsonError) << broken;
    }
}

} // namespace
} // namespace orvane
