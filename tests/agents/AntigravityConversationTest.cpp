/*
 * Checks what is read from one conversation database: antigravityTimings takes step start times
 * and durations from the steps table, and antigravityModels takes model names per step from the
 * gen_metadata table. Both columns hold protobuf messages, which the tests build field by field
 * with the proto helpers so that they can be damaged at a chosen place. The fixture creates both
 * tables empty, and each test adds its rows before reading. The last test covers
 * antigravityFileStamp, which sums up file states as text.
 */
#include "agents/AntigravityConversation.h"

#include "support/ProtoEncoder.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace orvane {
namespace {

namespace proto = testing::proto;
using testing::TemporaryFolder;
using testing::TestDatabase;
using Blob = TestDatabase::Blob;

constexpr std::uint64_t base = 1700000000;

// Field 1 holds the start and field 7 the end, each a nested timestamp message.
std::string stepMetadata(const std::string& start, const std::string& end)
{
    return proto::bytes(1, start) + proto::bytes(7, end);
}

// The file path is built from folder, so folder must be declared first.
class AntigravityConversationTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    std::filesystem::path file = folder / "conversations" / "c.db";

    void SetUp() override
    {
        std::filesystem::create_directories(file.parent_path());
        TestDatabase database(file);
        database.execute("CREATE TABLE steps(idx INTEGER, step_type INTEGER, metadata BLOB)");
        database.execute("CREATE TABLE gen_metadata(idx INTEGER, data BLOB)");
    }

    // Type 15 is the step type that gets timed. Tests leave it at the default unless they want the
    // row to be passed over.
    void addStep(std::int64_t index, const std::string& metadata, std::int64_t type = 15)
    {
        TestDatabase(file).run("INSERT INTO steps VALUES(?,?,?)", {index, type, Blob {metadata}});
    }

    void addGeneration(std::int64_t index, const std::string& data)
    {
        TestDatabase(file).run("INSERT INTO gen_metadata VALUES(?,?)", {index, Blob {data}});
    }
};

TEST_F(AntigravityConversationTest, StepTimingsKeepPlausibleDurations)
{
    const auto start = proto::timestamp(base, 500000000);
    addStep(1, stepMetadata(start, proto::timestamp(base + 2)));
    // The lower limit is part of the allowed range: 0.15 s is kept, while 0.1 s in the next row is
    // dropped.
    addStep(2, stepMetadata(proto::timestamp(base), proto::timestamp(base, 150000000))); // 0.15 s exactly
    addStep(3, stepMetadata(proto::timestamp(base), proto::timestamp(base, 100000000))); // 0.1 s
    addStep(4, stepMetadata(proto::timestamp(base), proto::timestamp(base + 3600))); // an hour
    // The start is one second before 2000 in UTC and the end one second after it. The start alone
    // is enough to drop the step.
    addStep(5, stepMetadata(proto::timestamp(946684799), proto::timestamp(946684801))); // before 2000
    addStep(6, stepMetadata(proto::timestamp(base, 1000000000), proto::timestamp(base + 1)));
    addStep(7, stepMetadata(start, proto::timestamp(base + 2)), 14); // another step type
    // One byte more than 65536.
    addStep(8, std::string(65537, '\0')); // over the size limit
    // Other fields are skipped by type, and a later start replaces the first.
    addStep(9,
            proto::number(3, 9) + proto::key(4, 5) + "abcd" + proto::key(5, 1) + "12345678"
                + proto::bytes(1, proto::timestamp(base - 100)) + stepMetadata(start, proto::timestamp(base + 1)));
    // An unreadable later start clears the earlier one.
    addStep(10, stepMetadata(start, proto::timestamp(base + 1)) + proto::bytes(1, ""));
    // A truncated field ends the message; what came before it counts.
    addStep(11, stepMetadata(start, proto::timestamp(base + 1)) + proto::key(7, 2) + proto::varint(1000) + "x");
    TestDatabase(file).execute("INSERT INTO steps VALUES(12,15,NULL)");

    // Four steps remain. Step 1 runs from base + 0.5 to base + 2, which is 1.5 s. Step 9 uses its
    // second start, base + 0.5, after passing over a varint, a four-byte and an eight-byte field.
    // Step 11 had both times before its broken field.
    const auto timings = antigravityTimings(file);
    // The duration of step 2 repeats the subtraction on large doubles, because the result is not
    // exactly 0.15 and the comparison is exact.
    const std::map<std::int64_t, AntigravityStepTiming> expected {
        {1, {base + 0.5, 1.5}},
        {2, {double(base), (base + 0.15) - double(base)}},
        {9, {base + 0.5, 0.5}},
        {11, {base + 0.5, 0.5}},
    };
    EXPECT_EQ(timings, expected);
}

TEST_F(AntigravityConversationTest, TimestampsStopAtTheFirstUnreadableKey)
{
    // Nanoseconds after a group key are never read; a later seconds field replaces the first.
    addStep(1,
            stepMetadata(proto::number(1, base) + proto::key(3, 3) + proto::number(2, 900000000),
                         proto::number(1, 1) + proto::number(1, base + 1)));
    // Seconds of 2100 and later are out of range.
    addStep(2, stepMetadata(proto::timestamp(4102444800), proto::timestamp(4102444801)));
    // Had the nanoseconds been read, step 1 would start at base + 0.9 and last 0.1 s, too short to
    // be kept. Its presence with a duration of 1 shows that reading stopped at the group key.
    const auto timings = antigravityTimings(file);
    ASSERT_EQ(timings.size(), 1u);
    EXPECT_EQ(timings.at(1), (AntigravityStepTiming {double(base), 1}));
}

TEST_F(AntigravityConversationTest, ModelsNameTheStepsOfTheirGeneration)
{
    // Field 21 is preferred over field 19 wherever it stands in the message, so the name here is
    // gemini-3-pro.
    const auto both = proto::bytes(19, "second") + proto::bytes(21, "gemini-3-pro") + proto::bytes(19, "other");
    // Field 2 lists the steps of the generation and may be repeated; this row names steps 1 and 2.
    addGeneration(1, proto::bytes(1, both) + proto::number(2, 1) + proto::number(2, 2));
    // Without field 21 the name comes from field 19, with the blanks and the line break around it
    // removed.
    addGeneration(2, proto::bytes(1, proto::bytes(19, "  claude-sonnet\n")) + proto::number(2, 3));
    // Packed indices, cut at the first too large one.
    addGeneration(3,
                  proto::bytes(2, proto::varint(4) + proto::varint(5) + proto::varint(2147483648u) + proto::varint(6))
                      + proto::bytes(1, proto::bytes(21, "packed")));
    // Names made of blanks, of control or format characters, or too long count as none.
    addGeneration(4, proto::bytes(1, proto::bytes(21, " \t ")) + proto::number(2, 7));
    // Both fields are unusable, one for its tab and the other for an invisible format character,
    // so falling back to field 19 does not help either.
    addGeneration(
        5, proto::bytes(1, proto::bytes(21, "a\tb") + proto::bytes(19, "zero\u200Bwidth")) + proto::number(2, 8));
    // One character over the limit; row 10 below has exactly 240 and is accepted.
    addGeneration(6, proto::bytes(1, proto::bytes(21, std::string(241, 'm'))) + proto::number(2, 9));
    // The last byte begins a two-byte UTF-8 character that never ends, so the name is invalid.
    addGeneration(7, proto::bytes(1, proto::bytes(21, "bad\xC3")) + proto::number(2, 10));
    // A later row wins for the same step; an index above 2^31 - 1 is dropped.
    addGeneration(8, proto::bytes(1, proto::bytes(21, "newer")) + proto::number(2, 2) + proto::number(2, 2147483648u));
    // A later model field replaces the name, also with none.
    addGeneration(9, proto::bytes(1, proto::bytes(21, "gone")) + proto::bytes(1, "") + proto::number(2, 11));
    addGeneration(10, proto::bytes(1, proto::bytes(21, std::string(240, 'm'))) + proto::number(2, 12));

    // Step 2 was first named by row 1 and then by row 8. Step 6 stood behind the oversized index
    // and was cut off, and steps 7 to 11 have no usable name, so they are left out rather than
    // stored empty.
    const std::map<std::int64_t, std::string> expected {
        {1, "gemini-3-pro"}, {2, "newer"},  {3, "claude-sonnet"},
        {4, "packed"},       {5, "packed"}, {12, std::string(240, 'm')},
    };
    EXPECT_EQ(antigravityModels(file), expected);
}

TEST_F(AntigravityConversationTest, MissingOrLinkedDatabasesGiveNothing)
{
    addStep(1, stepMetadata(proto::timestamp(base), proto::timestamp(base + 1)));
    addGeneration(1, proto::bytes(1, proto::bytes(21, "m")) + proto::number(2, 1));
    // The linked database holds one valid row for each reader, so the empty results come from the
    // link.
    const auto link = folder / "link.db";
    std::filesystem::create_symlink(file, link);
    EXPECT_TRUE(antigravityTimings(link).empty());
    EXPECT_TRUE(antigravityModels(link).empty());
    EXPECT_TRUE(antigravityTimings(folder / "missing.db").empty());
    // Confirms that the same file gives its timing when it is opened directly.
    EXPECT_EQ(antigravityTimings(file).size(), 1u);
}

TEST(AntigravityFileStampTest, DescribesEachFileAndMarksMissingOnes)
{
    TemporaryFolder folder;
    const auto file = folder.write("t.jsonl", "12345");
    // The first entry is the access time, which is left unchanged, and the second sets the
    // modification time that goes into the stamp.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // The word struct is needed because stat is also the name of a function; the empty braces set
    // all fields to zero.
    struct stat info
    {
    };
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // A stamp is made of inode, size in bytes and modification time, here 5 bytes and 250000000 ns
    // written as .25.
    const auto part = std::to_string(info.st_ino) + "/5/1700000000.25";
    // Files are joined by a bar in the order given, and a missing one is a dash. A file that
    // appears later therefore changes the stamp.
    EXPECT_EQ(antigravityFileStamp({file, folder / "missing-wal"}), part + "|-");

    times[1] = {1700000000, 0};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // Inode and size are unchanged, so the new time alone makes the stamp differ. A whole second
    // is written with .0.
    EXPECT_EQ(antigravityFileStamp({file}), std::to_string(info.st_ino) + "/5/1700000000.0");
    EXPECT_EQ(antigravityFileStamp({}), "");
}

} // namespace
} // namespace orvane
