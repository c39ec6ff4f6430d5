/*
 * Compares a directory walk with std::filesystem's recursive iterator on real temporary trees. The
 * walk takes a root, a name filter and a vector to fill with entries, each a path with an optional
 * status. pathsOf and standardOrder reduce both sides to plain path lists, so that order counts as
 * well as content; where order is not under test, the results are sorted first. A bad root comes
 * back as the returned error, while unlisted folders further down go to a separate optional list.
 */
#include "base/DirectoryWalk.h"

#include "support/TemporaryFolder.h"
#include "support/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

bool everything(std::string_view)
{
    return true;
}

std::vector<std::string> pathsOf(const std::vector<DirectoryWalk::Found>& found)
{
    std::vector<std::string> paths;
    for (const auto& entry : found) {
        paths.push_back(entry.path);
    }
    return paths;
}

// Gives the expected list. The iterator visits a folder before its contents and by default does
// not enter linked folders, so the walk must do the same. Its order among siblings is unspecified,
// so the tree must not change between the walk and this pass.
std::vector<std::string> standardOrder(const fs::path& root)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        paths.push_back(entry.path().string());
    }
    return paths;
}

// The walks of the ingest replaced std::filesystem's iterator: the same entries, the same paths,
// in the same order, so that a file met twice is still taken where it is met first.
TEST(DirectoryWalkTest, FindsWhatTheStandardIteratorVisitsInItsOrder)
{
    TemporaryFolder folder;
    for (const char* file : {"a/1.jsonl", "a/b/2.jsonl", "a/b/c/3.json", "d/4.jsonl", "5.jsonl", "e/f/g/6"}) {
        folder.write(file, "{}\n");
    }
    fs::create_directories(folder / "empty");
    // The link is expected as an entry of its own but is not entered, so the files under "a"
    // appear once.
    fs::create_directory_symlink(folder / "a", folder / "link");
    fs::create_symlink(folder / "5.jsonl", folder / "file-link");

    // The second root ends in a slash: the iterator does not double it when it joins names, and
    // the walk's strings must match exactly.
    for (const auto& root : {folder.path(), fs::path(folder.path().string() + "/")}) {
        std::vector<DirectoryWalk::Found> found;
        EXPECT_FALSE(DirectoryWalk::find(root, everything, found));
        EXPECT_EQ(pathsOf(found), standardOrder(root)) << root;
        for (const auto& entry : found) {
            EXPECT_TRUE(entry.status) << entry.path;
        }
    }
}

// Enough folders that the walk looks at statuses before it ends, and enough files for threads.
TEST(DirectoryWalkTest, ALargeTreeKeepsItsOrderAndEveryFileItsOwnStatus)
{
    TemporaryFolder folder;
    for (int index = 0; index < 1200; ++index) {
        // Spreads 1200 files over 150 folders, 8 in each. File 151 becomes f1/sub/151.jsonl and
        // holds 151 bytes, so a status given to the wrong entry shows as a size that disagrees
        // with the name.
        const auto file = "f" + std::to_string(index % 150) + "/sub/" + std::to_string(index) + ".jsonl";
        folder.write(file, std::string(static_cast<std::size_t>(index), 'x'));
    }
    std::vector<DirectoryWalk::Found> found;
    EXPECT_FALSE(DirectoryWalk::find(folder.path(), everything, found));
    EXPECT_EQ(pathsOf(found), standardOrder(folder.path()));
    std::size_t files = 0;
    for (const auto& entry : found) {
        ASSERT_TRUE(entry.status) << entry.path;
        if (S_ISREG(entry.status->st_mode)) {
            ++files;
            EXPECT_EQ(std::to_string(entry.status->st_size) + ".jsonl", fs::path(entry.path).filename().string());
        }
    }
    EXPECT_EQ(files, 1200u);
}

TEST(DirectoryWalkTest, FindsTheTakenNamesInEveryFolderButTheHiddenOnes)
{
    TemporaryFolder folder;
    for (const char* file : {".hidden/inside.jsonl", "shown/inside.jsonl", "shown/.dot.jsonl", "shown/other.txt",
                             "shown/deeper.jsonl/inside.jsonl"}) {
        folder.write(file, "");
    }
    std::vector<DirectoryWalk::Found> found;
    // The filter decides what is reported, not what is entered: "shown" does not match, yet its
    // contents are found, and "deeper.jsonl" is both reported and walked. Names that begin with a
    // dot are left out even when they match.
    DirectoryWalk::find(
        folder.path(), [](std::string_view name) { return name.ends_with(".jsonl"); }, found);
    std::vector<std::string> relative;
    for (const auto& path : pathsOf(found)) {
        relative.push_back(fs::relative(path, folder.path()).string());
    }
    std::sort(relative.begin(), relative.end());
    EXPECT_EQ(
        relative,
        (std::vector<std::string> {"shown/deeper.jsonl", "shown/deeper.jsonl/inside.jsonl", "shown/inside.jsonl"}));
}

TEST(DirectoryWalkTest, StatusFollowsLinksAndFailsForALinkToNowhere)
{
    TemporaryFolder folder;
    folder.write("data.jsonl", "12345");
    fs::create_symlink(folder / "data.jsonl", folder / "good");
    fs::create_symlink(folder / "missing", folder / "dangling");
    std::vector<DirectoryWalk::Found> found;
    DirectoryWalk::find(folder.path(), everything, found);
    std::vector<std::pair<std::string, long>> sizes;
    for (const auto& entry : found) {
        // An entry without a status, or one that is no regular file, becomes -1. "good" leads to
        // the 5 bytes of data.jsonl, while "dangling" has no target to take a status from.
        sizes.emplace_back(fs::path(entry.path).filename().string(),
                           entry.status && S_ISREG(entry.status->st_mode) ? entry.status->st_size : -1);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::pair<std::string, long>> {{"dangling", -1}, {"data.jsonl", 5}, {"good", 5}}));
}

// Folders below the root that cannot be listed are passed over and told, with why, to a caller
// that asks; the walk goes on past them.
TEST(DirectoryWalkTest, TellsTheFoldersItCannotList)
{
    TemporaryFolder folder;
    for (const char* file : {"a/closed/inner.jsonl", "a/open.jsonl", "b/closed/deeper/x.jsonl", "c.jsonl"}) {
        folder.write(file, "");
    }
    const fs::path closed[] = {folder / "a/closed", folder / "b/closed"};
    for (const auto& path : closed) {
        fs::permissions(path, fs::perms::none);
    }
    // Permission bits do not keep root from listing a folder, so the result depends on the walk
    // running without those rights.
    const std::string walk = testing::runUnprivileged(folder.path(), [&] {
        std::vector<DirectoryWalk::Found> found;
        std::vector<DirectoryWalk::Unlisted> unlisted;
        DirectoryWalk::find(folder.path(), everything, found, &unlisted);
        std::vector<std::string> lines;
        for (const auto& entry : found) {
            lines.push_back(fs::relative(entry.path, folder.path()).string());
        }
        for (const auto& entry : unlisted) {
            lines.push_back(fs::relative(entry.path, folder.path()).string() + " " + entry.error.message());
        }
        std::sort(lines.begin(), lines.end());
        std::string result;
        for (const auto& line : lines) {
            result += line + "\n";
        }
        return result;
    });
    // Restored before the check: without owner rights on these folders, an ordinary user could not
    // remove what is inside them.
    for (const auto& path : closed) {
        fs::permissions(path, fs::perms::owner_all);
    }
    // A closed folder appears twice: once as a found entry, because its parent could be listed,
    // and once with the error. Nothing inside it appears.
    EXPECT_EQ(walk,
              "a\na/closed\na/closed Permission denied\na/open.jsonl\nb\nb/closed\nb/closed Permission denied\n"
              "c.jsonl\n");
}

TEST(DirectoryWalkTest, FindsNothingUnderARootThatIsNoFolder)
{
    TemporaryFolder folder;
    const auto file = folder.write("file", "");
    const std::pair<fs::path, std::errc> cases[]
        = {{folder / "missing", std::errc::no_such_file_or_directory}, {file, std::errc::not_a_directory}};
    for (const auto& [root, failure] : cases) {
        std::vector<DirectoryWalk::Found> found;
        EXPECT_EQ(DirectoryWalk::find(root, everything, found), std::make_error_code(failure)) << root;
        EXPECT_TRUE(found.empty()) << root;
    }
    std::vector<DirectoryWalk::Found> found;
    EXPECT_FALSE(DirectoryWalk::find(folder.path(), everything, found));
}

} // namespace
} // namespace orvane
