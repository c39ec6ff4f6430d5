/*
 * Checks that creating a nested private folder gives each newly made level mode 0700 under
 * different masks, leaves a folder that already existed alone, and throws when a file blocks the
 * path.
 */
#include "base/PrivateFolder.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;

unsigned modeOf(const std::filesystem::path& path)
{
    struct stat status
    {
    };
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // 07777 keeps the set-id and sticky bits too, so a stray special bit also fails the
    // comparison.
    return status.st_mode & 07777;
}

TEST(PrivateFolderTest, MakesEveryMissingFolderOwnerOnlyWhateverTheMask)
{
    // A mask of 0277 would turn a plain 0700 into 0500, with no right to create the next level
    // inside; a mask of 0 would expose a folder made too open.
    for (const mode_t mask : {mode_t {0}, mode_t {022}, mode_t {0277}}) {
        SCOPED_TRACE(mask);
        TemporaryFolder home;
        std::filesystem::create_directory(home / "shared");
        std::filesystem::permissions(home / "shared", std::filesystem::perms(0755));
        const mode_t before = umask(mask);
        PrivateFolder::create(home / "shared/orvane/Runtime/claude");
        // Creating what is already there must succeed and change nothing.
        PrivateFolder::create(home / "shared/orvane/Runtime/claude");
        umask(before);
        EXPECT_EQ(modeOf(home / "shared"), 0755U) << "a folder that was there is left as it was";
        for (const char* made : {"shared/orvane", "shared/orvane/Runtime", "shared/orvane/Runtime/claude"}) {
            EXPECT_EQ(modeOf(home / made), 0700U) << made;
        }
    }
}

TEST(PrivateFolderTest, AFileInTheWayFails)
{
    TemporaryFolder home;
    home.write("orvane", "");
    EXPECT_THROW(PrivateFolder::create(home / "orvane"), std::filesystem::filesystem_error);
    EXPECT_THROW(PrivateFolder::create(home / "orvane/Runtime"), std::filesystem::filesystem_error);
}

} // namespace
} // namespace orvane
