/*
 * Checks that a stream of blocks is cut into the same lines and offsets wherever the block borders
 * fall. The helper copies each piece into the buffer, has it split, and records every line with
 * the offset reported at that moment.
 */
#include "store/CodexLineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

struct Split
{
    std::vector<std::string> lines;
    std::vector<std::uint64_t> offsets;
    std::uint64_t offset = 0;
};

// Feeds the text in blocks of the given size, as the ingest does with what it reads.
Split split(std::string_view text, std::size_t blockSize, std::uint64_t start = 0)
{
    CodexLineBuffer buffer;
    // Offsets count from this position, so a non-zero start stands for reading that resumes inside
    // a file.
    buffer.restart(start);
    Split result;
    for (std::size_t at = 0; at < text.size(); at += blockSize) {
        const auto piece = text.substr(at, blockSize);
        // A piece must fit the buffer's block, so callers keep the size within
        // CodexLineBuffer::blockSize.
        std::copy(piece.begin(), piece.end(), buffer.block());
        buffer.split(piece.size(), [&](std::string_view line) {
            result.lines.emplace_back(line);
            result.offsets.push_back(buffer.offset());
        });
    }
    result.offset = buffer.offset();
    return result;
}

TEST(CodexLineBufferTest, SplitsAtLineFeedsAcrossBlocks)
{
    const std::string text = "one\n\ntwo two\nthree three three\nunfinished";
    for (const std::size_t blockSize : {std::size_t {1}, std::size_t {3}, std::size_t {7}, text.size()}) {
        const auto result = split(text, blockSize, 100);
        EXPECT_EQ(result.lines, (std::vector<std::string> {"one", "", "two two", "three three three"})) << blockSize;
        EXPECT_EQ(result.offsets, (std::vector<std::uint64_t> {104, 105, 113, 131})) << blockSize;
        // The unfinished line is left for a later pass.
        EXPECT_EQ(result.offset, 131u) << blockSize;
    }
}

TEST(CodexLineBufferTest, DropsLinesLongerThanTheLimitWhole)
{
    // The limit does not count the line feed: exactly lineLimit bytes pass, one more is dropped.
    const std::string longest(CodexLineBuffer::lineLimit, 'a');
    const std::string tooLong(CodexLineBuffer::lineLimit + 1, 'b');
    const std::string text = longest + "\n" + tooLong + "\nafter\n";
    for (const std::size_t blockSize : {CodexLineBuffer::blockSize, std::size_t {1000}, std::size_t {4096}}) {
        const auto result = split(text, blockSize);
        ASSERT_EQ(result.lines.size(), 2u) << blockSize;
        EXPECT_EQ(result.lines[0], longest);
        EXPECT_EQ(result.lines[1], "after");
        // Dropped bytes still advance the offset, or a later pass would read them again.
        EXPECT_EQ(result.offset, text.size());
    }
}

} // namespace
} // namespace orvane
