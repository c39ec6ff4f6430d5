/*
 * Exercises reading a growing log in steps. A FileTail is opened on a path, may resume from a Mark
 * of file identity and byte offset, and hands lines to a callback; the mark taken afterwards lets
 * a later read go on from there. read leaves an unfinished last line for later, while readWhole
 * hands it out. The tests vary the block size so that line feeds and length limits fall on
 * different block borders, and they append to, replace or cut the file between reads.
 */
#include "base/FileTail.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

namespace orvane {
namespace {

using testing::TemporaryFolder;

struct Reading
{
    std::vector<std::string> lines;
    // offset() as each line was handed out.
    std::vector<std::uint64_t> offsets;
    FileTail::Mark mark;
};

void append(const std::filesystem::path& file, const std::string& text)
{
    // The stream is a temporary, so the text is flushed and the file closed before the next read
    // looks at it.
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

// Opens the file, goes on from the mark when one is given, and reads.
Reading follow(FileTail& tail, const std::filesystem::path& file, std::optional<FileTail::Mark> from = std::nullopt,
               std::uint64_t budget = FileTail::unlimited)
{
    Reading reading;
    EXPECT_FALSE(tail.open(file));
    if (from) {
        // A false result needs no handling: the tail then stays at offset 0 and the file is read
        // from its start.
        tail.resume(*from);
    }
    EXPECT_FALSE(tail.read(
        [&](std::string_view line) {
            reading.lines.emplace_back(line);
            reading.offsets.push_back(tail.offset());
        },
        budget));
    reading.mark = tail.mark();
    return reading;
}

class FileTailTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    std::filesystem::path file = folder / "app.log";
};

TEST_F(FileTailTest, SplitsAtLineFeedsAcrossBlocksAndLeavesTheUnfinishedLine)
{
    const std::string text = "zero\none\n\ntwo two\nthree three three\nunfinished";
    folder.write("app.log", text);
    for (const std::size_t blockSize : {std::size_t {1}, std::size_t {3}, std::size_t {7}, text.size()}) {
        FileTail tail(64, blockSize);
        ASSERT_FALSE(tail.open(file));
        // Offset 5 is just past "zero\n". The lines then end at 5+4=9, 9+1=10, 10+8=18 and
        // 18+18=36. Inside the callback offset() already lies behind the line's own line feed, so
        // going on from there would not repeat the line.
        ASSERT_TRUE(tail.resume({tail.identity(), 5}));
        Reading reading;
        ASSERT_FALSE(tail.read([&](std::string_view line) {
            reading.lines.emplace_back(line);
            reading.offsets.push_back(tail.offset());
        }));
        EXPECT_EQ(reading.lines, (std::vector<std::string> {"one", "", "two two", "three three three"})) << blockSize;
        EXPECT_EQ(reading.offsets, (std::vector<std::uint64_t> {9, 10, 18, 36})) << blockSize;
        EXPECT_EQ(tail.offset(), 36u) << blockSize;
    }
}

TEST_F(FileTailTest, LinesUpToTheLimitAreHandedOutLongerOnesSkippedWhole)
{
    constexpr std::size_t limit = 10;
    // The limit does not count the line feed: lines of 9 and 10 bytes pass, those of 11 and 30 are
    // dropped with no part handed out, and the offset still moves past them.
    const std::string text = std::string(limit - 1, 'a') + "\n" + std::string(limit, 'b') + "\n"
        + std::string(limit + 1, 'c') + "\nafter\n" + std::string(3 * limit, 'd') + "\nlast\n";
    folder.write("app.log", text);
    for (const std::size_t blockSize : {std::size_t {1}, std::size_t {4}, limit, limit + 1, std::size_t {64}}) {
        FileTail tail(limit, blockSize);
        const auto reading = follow(tail, file);
        EXPECT_EQ(reading.lines,
                  (std::vector<std::string> {std::string(limit - 1, 'a'), std::string(limit, 'b'), "after", "last"}))
            << blockSize;
        EXPECT_EQ(reading.mark.offset, text.size()) << blockSize;
    }
}

TEST_F(FileTailTest, AnOverlongLineIsSkippedAcrossReadsWithoutWaitingForItsEnd)
{
    constexpr std::size_t limit = 10;
    // 15 bytes without a line feed already exceed the limit of 10, so the line is given up before
    // its end arrives. The mark becomes 6+15=21.
    folder.write("app.log", "first\n" + std::string(limit + 5, 'x'));
    FileTail tail(limit, 4);
    auto reading = follow(tail, file);
    EXPECT_EQ(reading.lines, std::vector<std::string> {"first"});
    // The mark moved into the overlong line: it is never read again from its start.
    EXPECT_EQ(reading.mark.offset, 6u + limit + 5);

    append(file, "tail of the long line\nnext\n");
    // Going on from the mark drops the rest of the long line up to its line feed, instead of
    // handing out its tail as a line.
    reading = follow(tail, file, reading.mark);
    EXPECT_EQ(reading.lines, std::vector<std::string> {"next"});

    // A short unfinished line is not skipped: it waits for its end.
    append(file, "wait");
    const auto waiting = follow(tail, file, reading.mark);
    EXPECT_TRUE(waiting.lines.empty());
    EXPECT_EQ(waiting.mark, reading.mark);
    append(file, "ed\n");
    EXPECT_EQ(follow(tail, file, waiting.mark).lines, std::vector<std::string> {"waited"});
}

TEST_F(FileTailTest, AReplacedOrShrunkFileStartsOverAndAGrownOneGoesOn)
{
    FileTail tail(64);
    folder.write("app.log", "one\ntwo\n");
    const auto first = follow(tail, file);
    EXPECT_TRUE(FileTail::unchanged(file, first.mark));
    append(file, "three\n");
    // Growth alone counts as a change: the file is still the same one, but its size no longer
    // equals the mark's offset.
    EXPECT_FALSE(FileTail::unchanged(file, first.mark));
    auto reading = follow(tail, file, first.mark);
    EXPECT_EQ(reading.lines, std::vector<std::string> {"three"});

    // Another file moved onto the name, longer than the mark: its identity tells it apart.
    const auto replacement = folder.write("next.log", "alpha\nbeta\ngamma\ndelta\n");
    std::filesystem::rename(replacement, file);
    // This mark pairs the old identity with the new file's size, so the size cannot be what tells
    // them apart.
    EXPECT_FALSE(FileTail::unchanged(file, {reading.mark.identity, std::filesystem::file_size(file)}));
    ASSERT_FALSE(tail.open(file));
    EXPECT_FALSE(tail.resume(reading.mark));
    EXPECT_EQ(tail.offset(), 0u);
    reading = follow(tail, file, reading.mark);
    EXPECT_EQ(reading.lines, (std::vector<std::string> {"alpha", "beta", "gamma", "delta"}));

    // Cut in place: the same file, shorter than the mark.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "cut\n";
    ASSERT_FALSE(tail.open(file));
    // The mark stands at 6+5+6+6=23, past the 4 bytes now in the file.
    EXPECT_FALSE(tail.resume(reading.mark));
    EXPECT_EQ(follow(tail, file, reading.mark).lines, std::vector<std::string> {"cut"});
}

TEST_F(FileTailTest, StartingInsideALineSkipsToItsEndAndABudgetStopsAtTheLastLineBreak)
{
    folder.write("app.log", "piece of a line\nwhole\nanother whole\nrest\n");
    FileTail tail(64, 4);
    ASSERT_FALSE(tail.open(file));
    // Bytes 0 to 15 count as the rest of a line begun earlier and are dropped. "whole" ends at
    // offset 22, and the budget of 30 runs out before the next line feed, at 35.
    tail.startInsideLine(0);
    Reading reading;
    ASSERT_FALSE(tail.read([&](std::string_view line) { reading.lines.emplace_back(line); }, 30));
    // Thirty bytes end inside "another whole": the next read starts at that line.
    EXPECT_EQ(reading.lines, std::vector<std::string> {"whole"});
    EXPECT_EQ(tail.offset(), 22u);
    EXPECT_EQ(follow(tail, file, tail.mark()).lines, (std::vector<std::string> {"another whole", "rest"}));
}

TEST_F(FileTailTest, AFileReadToItsEndGivesItsUnfinishedLineUnlessItIsTooLong)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
    };
    // A final line feed adds no empty line, while an empty line in the middle is kept. The 20 x
    // exceed the limit of 16 and are dropped even though the file ends there.
    const std::vector<Case> cases {
        {"first\n\nlast", {"first", "", "last"}},
        {"only", {"only"}},
        {"ends\n", {"ends"}},
        {"short\n" + std::string(20, 'x'), {"short"}},
    };
    for (const auto& [text, lines] : cases) {
        folder.write("app.log", text);
        for (const std::size_t blockSize : {std::size_t {1}, std::size_t {4}, text.size() + 1}) {
            FileTail tail(16, blockSize);
            ASSERT_FALSE(tail.open(file));
            std::vector<std::string> read;
            ASSERT_FALSE(tail.readWhole([&](std::string_view line) { read.emplace_back(line); }));
            EXPECT_EQ(read, lines) << text << " " << blockSize;
            EXPECT_EQ(tail.readEnd(), text.size());
        }
    }
}

TEST_F(FileTailTest, HoldsTellsWhetherTheBytesBeforeAnOffsetAreStillThere)
{
    folder.write("app.log", "one\ntwo\n");
    FileTail tail(16);
    ASSERT_FALSE(tail.open(file));
    // The text must end at the offset: offset 8 means bytes 4 to 7. Offset 9 lies past the 8-byte
    // file, and three bytes cannot fit before offset 2, so both give false.
    EXPECT_TRUE(tail.holds(8, "two\n"));
    EXPECT_TRUE(tail.holds(4, "one\n"));
    EXPECT_TRUE(tail.holds(0, ""));
    EXPECT_FALSE(tail.holds(8, "one\n"));
    EXPECT_FALSE(tail.holds(9, "o\n"));
    EXPECT_FALSE(tail.holds(2, "one"));
}

TEST_F(FileTailTest, ReadEndTellsWhetherTheFileHeldMoreThanTheBudget)
{
    folder.write("app.log", "one\ntwo\nthree");
    FileTail tail(16, 4);
    // The file has 13 bytes. Budgets of 13 and 14 both end at 13, so only a budget one byte larger
    // than the expected size shows that nothing follows.
    for (const std::uint64_t budget : {std::uint64_t {5}, std::uint64_t {13}, std::uint64_t {14}}) {
        ASSERT_FALSE(tail.open(file));
        ASSERT_FALSE(tail.readWhole([](std::string_view) {}, budget));
        EXPECT_EQ(tail.readEnd(), std::min<std::uint64_t>(budget, 13)) << budget;
    }
}

TEST_F(FileTailTest, RefusesAnythingButARegularFileWithoutWaiting)
{
    FileTail tail(64);
    const auto pipe = folder / "pipe.log";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opened in the ordinary way, a pipe without a writer would block here forever.
    EXPECT_EQ(tail.open(pipe), std::errc::invalid_argument);
    EXPECT_EQ(tail.open(folder.path()), std::errc::invalid_argument);
    EXPECT_EQ(tail.open(folder / "missing.log"), std::errc::no_such_file_or_directory);
    // Refused files read nothing.
    int lines = 0;
    // The last open failed, so read returns an error here rather than an empty success.
    EXPECT_TRUE(tail.read([&](std::string_view) { ++lines; }));
    EXPECT_EQ(lines, 0);
}

TEST(FileTailIdentityTest, StoredTextRoundTripsAndMalformedTextMatchesNoFile)
{
    // The second number is the largest unsigned 64-bit value; the last text below is one more and
    // no longer fits.
    const FileTail::Identity identity {66306, 18446744073709551615u};
    EXPECT_EQ(identity.text(), "66306:18446744073709551615");
    EXPECT_EQ(FileTail::Identity::parse(identity.text()), identity);
    for (const std::string_view text :
         {"", "66306", "66306:", ":5", "1:2:3", "1:x", "-1:2", "1:18446744073709551616"}) {
        EXPECT_EQ(FileTail::Identity::parse(text), FileTail::Identity {}) << text;
    }
}

} // namespace
} // namespace orvane
