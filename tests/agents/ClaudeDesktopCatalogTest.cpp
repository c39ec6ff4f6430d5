/*
 * Writes session files into a temporary home and checks which of them ClaudeDesktopCatalog::read
 * turns into sessions. FakePaths points the catalog at that home, so the folder has to be filled
 * before the call. A file counts when its place, name, size and ids all fit; a bad one is left out
 * without an error, whereas odd optional fields fall back to defaults.
 */
#include "agents/ClaudeDesktopCatalog.h"

#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using testing::FakePaths;
using testing::TemporaryFolder;

constexpr std::string_view desktopUUID = "0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c5b";
constexpr std::string_view cliUUID = "aaaaaaaa-0000-4000-8000-000000000001";

// Writes a session file below the app's "claude-code-sessions" folder.
void writeSession(const TemporaryFolder& home, const std::filesystem::path& relative, std::string_view content)
{
    home.write(std::filesystem::path(".config/Claude/claude-code-sessions") / relative, content);
}

// Keys in extra replace those of the well-formed record or add new ones, but cannot remove any;
// cases with a missing key spell out their JSON instead.
std::string sessionJson(std::string_view desktopID, nlohmann::json extra = nlohmann::json::object())
{
    nlohmann::json record = {{"sessionId", desktopID},
                             {"cliSessionId", cliUUID},
                             {"lastActivityAt", 1700000000000},
                             {"cwd", "/home/user/projects/alpha"},
                             {"title", "Fix the flaky test"}};
    record.update(extra);
    return record.dump();
}

std::string desktopID(std::string_view uuid = desktopUUID)
{
    return "local_" + std::string(uuid);
}

TEST(ClaudeDesktopCatalogTest, ReadsAWellFormedSessionFromANestedFolder)
{
    TemporaryFolder home;
    writeSession(home, "a/b/" + desktopID() + ".json", sessionJson(desktopID()));

    const auto sessions = ClaudeDesktopCatalog::read(FakePaths(home.path()));

    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].desktopID, desktopID());
    AgentSession expected;
    expected.source = AgentSource::claude;
    expected.id = std::string(cliUUID);
    expected.project = "/home/user/projects/alpha";
    expected.title = "Fix the flaky test";
    // Milliseconds in the file become seconds: 1700000000000 / 1000.
    expected.updated = 1700000000;
    EXPECT_EQ(sessions[0].session, expected);
}

// In each rejected file the sessionId matches the file name, so only its folder, leading dot,
// extension or prefix can be the reason it is left out.
TEST(ClaudeDesktopCatalogTest, OnlyVisibleLocalJsonFilesAreRead)
{
    TemporaryFolder home;
    const std::string id = desktopID();
    writeSession(home, id + ".json", sessionJson(id));
    writeSession(home, ".hidden/" + id + ".json", sessionJson(id));
    writeSession(home, "." + id + ".json", sessionJson("." + id));
    writeSession(home, id + ".JSON", sessionJson(id));
    writeSession(home, "remote_" + std::string(desktopUUID) + ".json",
                 sessionJson("remote_" + std::string(desktopUUID)));

    const auto sessions = ClaudeDesktopCatalog::read(FakePaths(home.path()));

    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].desktopID, id);
}

TEST(ClaudeDesktopCatalogTest, MalformedFilesAreLeftOut)
{
    struct Case
    {
        const char* why;
        std::string content;
    };
    const std::string id = desktopID();
    // Every case goes into a file named after the valid lower-case id, so the first one shows that
    // the comparison is exact although both spellings denote the same UUID.
    const std::vector<Case> cases = {
        {"id differs in case", sessionJson(desktopID("0F2B6C1E-5D4A-4E8B-9C3D-7A1F2E3D4C5B"))},
        {"id differs from the name", sessionJson(desktopID("1f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c5b"))},
        {"id is not text", sessionJson(id, {{"sessionId", 5}})},
        {"cli id is not a UUID", sessionJson(id, {{"cliSessionId", "abc"}})},
        {"cli id is missing", R"({"sessionId":")" + id + R"("})"},
        {"not JSON", "{\"sessionId\":"},
        {"not an object", "[\"" + id + "\"]"},
    };
    for (const auto& [why, content] : cases) {
        // A fresh home for each case keeps an earlier file from affecting the result.
        TemporaryFolder home;
        writeSession(home, id + ".json", content);
        EXPECT_TRUE(ClaudeDesktopCatalog::read(FakePaths(home.path())).empty()) << why;
    }
}

TEST(ClaudeDesktopCatalogTest, MissingOrOddFieldsTakeTheirDefaults)
{
    TemporaryFolder home;
    const std::string id = desktopID();
    writeSession(home, id + ".json",
                 R"({"sessionId":")" + id + R"(","cliSessionId":")" + std::string(cliUUID)
                     + R"(","lastActivityAt":"1700000000000","cwd":7})");

    const auto sessions = ClaudeDesktopCatalog::read(FakePaths(home.path()));

    ASSERT_EQ(sessions.size(), 1u);
    // With no title in the file, the CLI session id serves as the title; a timestamp given as text
    // is not converted and counts as 0, and a numeric cwd becomes empty.
    EXPECT_EQ(sessions[0].session.title, cliUUID);
    EXPECT_EQ(sessions[0].session.updated, 0);
    EXPECT_EQ(sessions[0].session.project, "");
    EXPECT_FALSE(sessions[0].session.running);
}

TEST(ClaudeDesktopCatalogTest, FilesUpToEightMebibytesAreRead)
{
    constexpr std::size_t limit = 8 * 1024 * 1024;
    for (const std::size_t size : {limit, limit + 1}) {
        TemporaryFolder home;
        const std::string id = desktopID();
        std::string content = sessionJson(id);
        // Spaces after the object leave the JSON valid, so the 8388608-byte file and the one a
        // byte longer differ in size alone.
        content.append(size - content.size(), ' ');
        writeSession(home, id + ".json", content);
        EXPECT_EQ(ClaudeDesktopCatalog::read(FakePaths(home.path())).size(), size == limit ? 1u : 0u) << size;
    }
}

TEST(ClaudeDesktopCatalogTest, MissingFolderGivesNothing)
{
    TemporaryFolder home;
    EXPECT_TRUE(ClaudeDesktopCatalog::read(FakePaths(home.path())).empty());
}

} // namespace
} // namespace orvane
