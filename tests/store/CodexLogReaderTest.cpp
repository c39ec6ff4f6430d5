/*
 * Checks the reader that turns a Codex log file into usage rows and a cursor, with no database
 * involved. A first read gets no cursor and starts at the beginning; a later one is handed the
 * cursor of the read before and returns just what was added. The totals kept in that cursor are
 * what new counts are measured against, so the two reads must be chained in order.
 */
#include "store/CodexLogReader.h"

#include "support/CodexLogLines.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orvane {
namespace {

using testing::at;
using testing::base;
using testing::item;
using testing::sessionMeta;
using testing::started;
using testing::TemporaryFolder;
using testing::tokenCount;
using testing::turnContext;

constexpr std::size_t lineLimit = 1'048'576;

void append(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

// A turn that generates for two seconds after a tool's output, the count written twice
// as some Codex versions do, and one more count whose totals went back.
std::string turnLog()
{
    return sessionMeta("s-1") + turnContext("t-1", "gpt-5-codex") + started(1, "t-1")
        + item(1.5, "function_call_output") + item(3.5, "reasoning")
        + tokenCount(4, {1000, 200, 100, 10}, {1000, 200, 100, 10})
        + tokenCount(4.5, {1000, 200, 100, 10}, {1000, 200, 100, 10}) + tokenCount(6, {300, 0, 30, 0}, {300, 0, 30, 0});
}

TEST(CodexLogReaderTest, TurnsLinesIntoRowsAndACursorWithoutADatabase)
{
    TemporaryFolder folder;
    const auto file = folder.write("rollout.jsonl", turnLog());
    CodexLogReader reader(lineLimit);
    const auto result = reader.read(file, nullptr);

    ASSERT_TRUE(result.changed);
    // Three counts give two rows, because the one at 4.5 s repeats the totals of the one before.
    ASSERT_EQ(result.rows.size(), 2u);
    const CodexUsageRow& first = result.rows[0];
    // The key lists output before cached, unlike TokenUsage, where cached comes second: 1000, 100,
    // 200, 10.
    EXPECT_EQ(first.eventKey, at(4) + "|t-1|1000|100|200|10");
    EXPECT_EQ(first.when, base + 4);
    EXPECT_EQ(first.session, "s-1");
    EXPECT_EQ(first.project, "/work/app");
    EXPECT_EQ(first.model, "gpt-5-codex");
    EXPECT_EQ(first.usage, (TokenUsage {1000, 200, 100, 10}));
    ASSERT_TRUE(first.speed);
    // From the tool output (before any model output) to the reasoning item.
    EXPECT_DOUBLE_EQ(*first.speed, 100 / (3.5 - 1.5));
    EXPECT_FALSE(first.reset);
    const CodexUsageRow& second = result.rows[1];
    // The input total fell from 1000 to 300, so no difference can be taken and the row holds the
    // count's own last usage.
    EXPECT_TRUE(second.reset);
    EXPECT_EQ(second.usage, (TokenUsage {300, 0, 30, 0}));

    EXPECT_EQ(result.cursor.offset, std::filesystem::file_size(file));
    EXPECT_EQ(result.cursor.session, "s-1");
    // The log has no event that ends the turn.
    EXPECT_EQ(result.cursor.running, true);
    EXPECT_EQ(result.cursor.threadUsageIndexed, true);
    EXPECT_EQ(result.starting.offset, 0u);
    // The starting cursor already names the file although its offset is 0.
    EXPECT_EQ(result.starting.identity, result.cursor.identity);
}

TEST(CodexLogReaderTest, GoesOnFromTheCursorAndLeavesAnUnfinishedLine)
{
    TemporaryFolder folder;
    const auto file = folder.write("rollout.jsonl", turnLog());
    CodexLogReader reader(lineLimit);
    const auto first = reader.read(file, nullptr);

    // With nothing appended, the read reports no change.
    EXPECT_FALSE(reader.read(file, &first.cursor).changed);

    const std::string next = tokenCount(8, {500, 0, 50, 0}, {200, 0, 20, 0});
    // The 20 extra bytes begin a second count but have no line feed, so the cursor must stop in
    // front of them.
    append(file, next + next.substr(0, 20));
    const auto second = reader.read(file, &first.cursor);
    ASSERT_TRUE(second.changed);
    ASSERT_EQ(second.rows.size(), 1u);
    // The previous input total was 300, so 500 - 300 = 200, and for output 50 - 30 = 20.
    EXPECT_EQ(second.rows[0].usage, (TokenUsage {200, 0, 20, 0}));
    EXPECT_EQ(second.starting, first.cursor);
    EXPECT_EQ(second.cursor.offset, std::filesystem::file_size(file) - 20);
}

TEST(CodexLogReaderTest, AFileThatCannotBeOpenedThrowsAndNamesNoCursor)
{
    TemporaryFolder folder;
    CodexLogReader reader(lineLimit);
    std::optional<FileCursor> failedFrom;
    EXPECT_THROW(reader.read(folder / "missing.jsonl", nullptr, &failedFrom), std::system_error);
    // The file was never opened, so there is no position to report and the optional stays empty.
    EXPECT_FALSE(failedFrom);
}

} // namespace
} // namespace orvane
