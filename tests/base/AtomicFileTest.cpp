/*
 * Checks that an atomic write replaces a file with exactly the permissions asked for, and that a
 * failed one throws and adds no entry to the folder.
 */
#include "base/AtomicFile.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;

TEST(AtomicFileTest, ReplacesWithThePermissionsWhateverTheUmask)
{
    TemporaryFolder folder;
    const auto file = folder.write("state.json", "old");
    // A zero mask strips no mode bits, so a file created too open would show. The mask belongs to
    // the whole process and is restored before the checks.
    const mode_t previous = umask(0);
    AtomicFile::write(file, "new", 0600);
    umask(previous);
    EXPECT_EQ(testing::readFile(file), "new");
    struct stat info
    {
    };
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(AtomicFileTest, FailureLeavesNoTemporaryFile)
{
    TemporaryFolder folder;
    EXPECT_THROW(AtomicFile::write(folder / "missing" / "file", "x", 0600), std::system_error);
    std::filesystem::create_directories(folder / "target");
    EXPECT_THROW(AtomicFile::write(folder / "target", "x", 0600), std::system_error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

} // namespace
} // namespace orvane
