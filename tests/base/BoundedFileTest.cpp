/*
 * Pins down how a size-capped read reports its outcome: the cap is inclusive, a missing path is
 * told apart from one that is no regular file, and symbolic links are followed unless refused.
 */
#include "base/BoundedFile.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;

TEST(BoundedFileTest, ReadsUpToTheCapExactly)
{
    TemporaryFolder folder;
    const auto file = folder.write("data", std::string(100, 'a'));
    // 100 bytes against a cap of 99 are refused; caps of 100 and 101 pass, and an empty file
    // passes even a cap of 0.
    EXPECT_EQ(BoundedFile::read(file, 99).status, BoundedFile::Status::exceedSize);
    const auto atCap = BoundedFile::read(file, 100);
    EXPECT_TRUE(atCap.ok());
    EXPECT_EQ(atCap.data.size(), 100u);
    EXPECT_TRUE(BoundedFile::read(file, 101).ok());
    EXPECT_TRUE(BoundedFile::read(folder.write("empty", ""), 0).ok());
}

TEST(BoundedFileTest, TellsMissingFromUnreadable)
{
    TemporaryFolder folder;
    EXPECT_EQ(BoundedFile::read(folder / "missing", 10).status, BoundedFile::Status::notExist);
    EXPECT_EQ(BoundedFile::read(folder.path(), 10).status, BoundedFile::Status::failed);
    // Opening a FIFO that has no writer normally blocks, so a read that waited would hang the test
    // here instead of failing.
    const auto fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(BoundedFile::read(fifo, 10).status, BoundedFile::Status::failed);
}

TEST(BoundedFileTest, RefusesALinkOnlyWhenAsked)
{
    TemporaryFolder folder;
    const auto target = folder.write("target", "data");
    const auto link = folder / "link";
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(BoundedFile::read(link, 10).data, "data");
    EXPECT_EQ(BoundedFile::read(link, 10, BoundedFile::Links::refuse).status, BoundedFile::Status::failed);
    EXPECT_TRUE(BoundedFile::read(target, 10, BoundedFile::Links::refuse).ok());
}

} // namespace
} // namespace orvane
