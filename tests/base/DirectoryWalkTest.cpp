#include "base/DirectoryWalk.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// The walks of the ingest replaced std::filesystem's iterator: the same entries, the same paths,
// in the same order, so that a file met twice is still taken where it is met first.
TEST(DirectoryWalkTest, VisitsWhatTheStandardIteratorVisitsInItsOrder)
{
    TemporaryFolder folder;
    for (const char* file : {"a/1.jsonl", "a/b/2.jsonl", "a/b/c/3.json", "d/4.jsonl", "5.jsonl", "e/f/g/6"}) {
        folder.write(file, "{}\n");
    }
    fs::create_directories(folder / "empty");
    fs::create_directory_symlink(folder / "a", folder / "link");
    fs::create_symlink(folder / "5.jsonl", folder / "file-link");

    for (const auto& root : {folder.path(), fs::path(folder.path().string() + "/")}) {
        std::vector<std::string> expected;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            expected.push_back(entry.path().string());
        }
        std::vector<std::string> walked;
        DirectoryWalk::walk(root, [&](const DirectoryWalk::Entry& entry) {
            walked.push_back(entry.path());
            EXPECT_EQ(fs::path(entry.path()).filename().string(), entry.name());
            return true;
        });
        EXPECT_EQ(walked, expected) << root;
    }
}

TEST(DirectoryWalkTest, GoesIntoAFolderOnlyWhenTheVisitorSaysSo)
{
    TemporaryFolder folder;
    folder.write(".hidden/inside.jsonl", "");
    folder.write("shown/inside.jsonl", "");
    std::vector<std::string> walked;
    DirectoryWalk::walk(folder.path(), [&](const DirectoryWalk::Entry& entry) {
        walked.push_back(fs::relative(entry.path(), folder.path()).string());
        return !entry.name().starts_with('.');
    });
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, (std::vector<std::string> {".hidden", "shown", "shown/inside.jsonl"}));
}

TEST(DirectoryWalkTest, StatusFollowsLinksAndFailsForALinkToNowhere)
{
    TemporaryFolder folder;
    folder.write("data.jsonl", "12345");
    fs::create_symlink(folder / "data.jsonl", folder / "good");
    fs::create_symlink(folder / "missing", folder / "dangling");
    std::vector<std::pair<std::string, long>> sizes;
    DirectoryWalk::walk(folder.path(), [&](const DirectoryWalk::Entry& entry) {
        struct stat info
        {
        };
        sizes.emplace_back(entry.name(), entry.status(info) && S_ISREG(info.st_mode) ? info.st_size : -1);
        return true;
    });
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::pair<std::string, long>> {{"dangling", -1}, {"data.jsonl", 5}, {"good", 5}}));
}

TEST(DirectoryWalkTest, VisitsNothingUnderARootThatIsNoFolder)
{
    TemporaryFolder folder;
    const auto file = folder.write("file", "");
    const std::pair<fs::path, std::errc> cases[]
        = {{folder / "missing", std::errc::no_such_file_or_directory}, {file, std::errc::not_a_directory}};
    for (const auto& [root, failure] : cases) {
        bool visited = false;
        const auto error = DirectoryWalk::walk(root, [&](const DirectoryWalk::Entry&) { return visited = true; });
        EXPECT_EQ(error, std::make_error_code(failure)) << root;
        EXPECT_FALSE(visited) << root;
    }
    EXPECT_FALSE(DirectoryWalk::walk(folder.path(), [](const DirectoryWalk::Entry&) { return true; }));
}

} // namespace
} // namespace orvane
