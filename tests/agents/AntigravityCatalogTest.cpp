/*
 * Checks how AntigravityCatalog::read combines JSON project files under the home folder with rows
 * of a summaries database. The fixture creates an empty table in a temporary home; tests add files
 * and rows and then call read, which returns sessions keyed by lowercase conversation id and a map
 * from project key to name. Later tests cover the folder found in workspace URIs and the ways the
 * database is opened when it is locked, linked, missing or oddly named.
 */
#include "agents/AntigravityCatalog.h"

#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;
using testing::TestDatabase;

// Written in capitals on purpose: the key below has the same id in lowercase, so a match proves
// that the reader folds the case.
constexpr const char* projectID = "5A0C1D2E-3F40-4152-8364-758697A8B9CA";
constexpr const char* projectKey = "antigravity-project:5a0c1d2e-3f40-4152-8364-758697a8b9ca";

// The database path is built from home, and members are initialized in the order they are
// declared, so home must stay first.
class AntigravityCatalogTest : public ::testing::Test
{
protected:
    TemporaryFolder home;
    std::filesystem::path catalog = home / ".gemini/antigravity/conversation_summaries.db";

    void SetUp() override
    {
        std::filesystem::create_directories(catalog.parent_path());
        TestDatabase(catalog).execute("CREATE TABLE conversation_summaries(conversation_id TEXT, title TEXT, "
                                      "project_id TEXT, workspace_uris TEXT, last_modified_time TEXT)");
    }

    // A cell can be null, which several tests use for absent values. The default time, read as
    // UTC, is 1767323045 in Unix seconds.
    void addRow(const TestDatabase::Cell& id, const TestDatabase::Cell& title, const TestDatabase::Cell& project,
                const TestDatabase::Cell& uris, const TestDatabase::Cell& modified = std::string("2026-01-02 03:04:05"))
    {
        TestDatabase(catalog).run("INSERT INTO conversation_summaries VALUES(?,?,?,?,?)",
                                  {id, title, project, uris, modified});
    }

    std::filesystem::path projectFile(const std::string& name, const std::string& contents)
    {
        return home.write(".gemini/config/projects/" + name, contents);
    }

    AntigravityCatalog read() { return AntigravityCatalog::read(home.path(), catalog); }
};

TEST_F(AntigravityCatalogTest, ProjectFilesNameTheirProjects)
{
    const std::string lowerID = "5a0c1d2e-3f40-4152-8364-758697a8b9ca";
    const std::string otherID = "11111111-2222-4333-8444-555555555555";
    // The file name has the id in capitals and the contents have it in lowercase; they still
    // match. The name of 200 letters is cut to 160.
    projectFile(std::string(projectID) + ".json",
                R"({"id":")" + lowerID + R"(","name":")" + std::string(200, 'p') + R"("})");
    // From here on every file has one reason to be refused. This one holds another id than its
    // file name says.
    projectFile(otherID + ".json", R"({"id":"22222222-2222-4333-8444-555555555555","name":"wrong id"})");
    // An empty name names nothing, so the project is left out.
    projectFile("33333333-2222-4333-8444-555555555555.json",
                R"({"id":"33333333-2222-4333-8444-555555555555","name":""})");
    // The id agrees with the file name, but it is not a UUID.
    projectFile("not-a-uuid.json", R"({"id":"not-a-uuid","name":"n"})");
    // The leading dot makes this a hidden file and is also no part of a UUID.
    projectFile(".44444444-2222-4333-8444-555555555555.json",
                R"({"id":".44444444-2222-4333-8444-555555555555","name":"h"})");
    // The extension is compared with its case, unlike the id.
    projectFile("55555555-2222-4333-8444-555555555555.JSON",
                R"({"id":"55555555-2222-4333-8444-555555555555","name":"u"})");
    // The contents would be accepted under the linked name, so it is the symbolic link itself that
    // keeps this project out.
    const auto target
        = home.write("elsewhere.json", R"({"id":"66666666-2222-4333-8444-555555555555","name":"linked"})");
    std::filesystem::create_symlink(target, home / ".gemini/config/projects/66666666-2222-4333-8444-555555555555.json");
    // The name alone fills 1048576 bytes, so the whole file is larger than that. A long name by
    // itself would just be cut, as in the first file.
    projectFile("77777777-2222-4333-8444-555555555555.json",
                R"({"id":"77777777-2222-4333-8444-555555555555","name":")" + std::string(1048576, 'x') + R"("})");
    // Valid JSON, but a list and not an object.
    projectFile("88888888-2222-4333-8444-555555555555.json", "[1,2]");

    const auto result = read();
    const std::map<std::string, std::string> expected {{projectKey, std::string(160, 'p')}};
    EXPECT_EQ(result.projects, expected);
    EXPECT_TRUE(result.sessions.empty());
}

TEST_F(AntigravityCatalogTest, RowsBecomeSessionsWithProjectKeysAndLabels)
{
    const std::string a = "AAAAAAAA-0000-4000-8000-000000000001";
    const std::string b = "aaaaaaaa-0000-4000-8000-000000000002";
    const std::string c = "aaaaaaaa-0000-4000-8000-000000000003";
    const std::string d = "aaaaaaaa-0000-4000-8000-000000000004";
    const std::string e = "aaaaaaaa-0000-4000-8000-000000000005";
    const std::string f = "aaaaaaaa-0000-4000-8000-000000000006";
    projectFile(std::string(projectID) + ".json", R"({"id":")" + std::string(projectID) + R"(","name":"Named"})");
    // The row names a known project, so its workspace folder plays no part in the result.
    addRow(a, "Fix the build", std::string(projectID), std::string(R"(["file:///home/u/src/app"])"));
    // Both URIs mean the same folder once the escape is decoded and the trailing slash dropped, so
    // the row has a single folder after all. The empty title is there to fall back to the id.
    addRow(b, std::string(), "outside-of-project",
           std::string(R"(["file:///home/u/My%20Work/","file:///home/u/My%20Work"])"));
    // Two different folders leave no single answer, so this session gets no project.
    addRow(c, std::string(200, 't'), "outside-of-project", std::string("file:///home/u/one\nfile:///home/u/two"),
           nullptr);
    // No file names this project. Its id, written as in this row, becomes the label, and the
    // lowercase form becomes the key.
    addRow(d, nullptr, "9F000000-0000-4000-8000-000000000000", std::string("[]"));
    // The same project in lowercase. The label set by the row before stays, so the two sessions
    // agree.
    addRow(e, "later label loses", "9f000000-0000-4000-8000-000000000000", std::string(R"(["file:///x/y"])"));
    addRow(f, "no project", nullptr, nullptr);
    addRow(std::string("not-a-uuid"), "skipped", std::string(projectID), std::string("[]"));

    const auto result = read();
    ASSERT_EQ(result.sessions.size(), 6u);

    // The map key is lowercase, while the session keeps the id as the database has it.
    const auto& first = result.sessions.at("aaaaaaaa-0000-4000-8000-000000000001");
    EXPECT_EQ(first,
              (AgentSession {AgentSource::antigravity, a, projectKey, "Fix the build", 1767323045, std::nullopt,
                             std::nullopt, "Named"}));

    const auto& outside = result.sessions.at(b);
    EXPECT_EQ(outside.project, "/home/u/My Work");
    // Outside a project the label is the last part of the folder path.
    EXPECT_EQ(outside.projectLabel, "My Work");
    EXPECT_EQ(outside.title, b);

    const auto& two = result.sessions.at(c);
    EXPECT_EQ(two.project, "");
    EXPECT_EQ(two.projectLabel, std::nullopt);
    EXPECT_EQ(two.title, std::string(160, 't'));
    // A null time becomes 0 and does not drop the row.
    EXPECT_EQ(two.updated, 0);

    const std::string otherKey = "antigravity-project:9f000000-0000-4000-8000-000000000000";
    EXPECT_EQ(result.sessions.at(d).projectLabel, "9F000000-0000-4000-8000-000000000000");
    EXPECT_EQ(result.sessions.at(e).projectLabel, "9F000000-0000-4000-8000-000000000000");
    EXPECT_EQ(result.sessions.at(f).project, "");

    // The map also gains the folder of row b and the project without a file. Rows c and f have no
    // project and add nothing.
    const std::map<std::string, std::string> projects {
        {projectKey, "Named"},
        {"/home/u/My Work", "My Work"},
        {otherKey, "9F000000-0000-4000-8000-000000000000"},
    };
    EXPECT_EQ(result.projects, projects);
}

TEST_F(AntigravityCatalogTest, LaterRowsOfOneConversationReplaceEarlierOnes)
{
    const std::string id = "aaaaaaaa-0000-4000-8000-000000000001";
    addRow(id, "old", nullptr, nullptr);
    // The same id in capitals. Both rows fold to one lowercase key, so this one replaces the
    // first, including the spelling of the id.
    addRow("AAAAAAAA-0000-4000-8000-000000000001", "new", nullptr, nullptr);
    const auto result = read();
    ASSERT_EQ(result.sessions.size(), 1u);
    EXPECT_EQ(result.sessions.at(id).title, "new");
    EXPECT_EQ(result.sessions.at(id).id, "AAAAAAAA-0000-4000-8000-000000000001");
}

TEST(AntigravityWorkspacePathTest, NamesTheOneFolderOfTheURIs)
{
    // Dot parts are resolved and a query or fragment is cut off, but an encoded question mark
    // stays in the path. URIs of other schemes are skipped and do not count as a second folder,
    // while a broken escape or an encoded zero byte gives no path. The line form accepts both line
    // endings, and /a and /a/ are one folder.
    const std::pair<std::string, std::string> cases[] = {
        {R"(["file:///home/u/a"])", "/home/u/a"},
        {R"(["file:///home/u/a/./b/../c/"])", "/home/u/a/c"},
        {R"(["file:///home/u/%E4%B8%AD%3F"])", "/home/u/\xE4\xB8\xAD?"},
        {R"(["file://localhost/srv/x?query#part"])", "/srv/x"},
        {R"(["file:///a","file:///b"])", ""},
        {R"(["https://example.com/a","file:///a"])", "/a"},
        {R"(["file:///bad%zzescape"])", ""},
        {R"(["file:///nul%00byte"])", ""},
        {"file:///a\r\nfile:///a/\n", "/a"},
        {R"(["file:///a", 3])", ""}, // not an array of texts, and not a URI a line either
        {"", ""},
        {"[]", ""},
        {"FILE:///upper", "/upper"},
    };
    for (const auto& [uris, path] : cases) {
        EXPECT_EQ(AntigravityCatalog::workspacePath(uris), path) << uris;
    }
}

TEST_F(AntigravityCatalogTest, LockedCatalogIsReadImmutableOnlyWithoutAWriteAheadLog)
{
    const std::string id = "aaaaaaaa-0000-4000-8000-000000000001";
    addRow(id, "title", nullptr, nullptr);
    TestDatabase writer(catalog);
    // This journal mode keeps no write-ahead log beside the database, which is the state the first
    // read needs.
    writer.execute("PRAGMA journal_mode=DELETE");
    // The exclusive lock shuts out ordinary readers, so a row can be read just through an
    // immutable open, which takes no locks. The writer must stay open until both reads are done.
    writer.execute("BEGIN EXCLUSIVE");
    EXPECT_EQ(read().sessions.size(), 1u);

    // An empty log file is enough to rule the immutable open out. SQLite ignores the log in that
    // mode, so recent changes could be missed, and the reader returns nothing instead.
    home.write(".gemini/antigravity/conversation_summaries.db-wal", "");
    EXPECT_TRUE(read().sessions.empty());
    writer.execute("ROLLBACK");
}

TEST_F(AntigravityCatalogTest, ReadsNothingThroughLinks)
{
    // The database behind the link has a valid row, so the empty result comes from the link.
    addRow(std::string("aaaaaaaa-0000-4000-8000-000000000001"), "t", nullptr, nullptr);
    const auto link = home / "link.db";
    std::filesystem::create_symlink(catalog, link);
    EXPECT_TRUE(AntigravityCatalog::read(home.path(), link).sessions.empty());
    EXPECT_TRUE(AntigravityCatalog::read(home.path(), home / "missing.db").sessions.empty());
}

TEST_F(AntigravityCatalogTest, OddFolderNamesStillOpenAsImmutable)
{
    TemporaryFolder other;
    // In an SQLite URI the characters ?, # and % have a meaning of their own, so the path must be
    // escaped before it is opened that way.
    const auto odd = other / "we?ird#100% folder" / "conversation_summaries.db";
    std::filesystem::create_directories(odd.parent_path());
    std::filesystem::copy_file(catalog, odd);
    TestDatabase(odd).run(
        "INSERT INTO conversation_summaries VALUES(?,?,?,?,?)",
        {std::string("aaaaaaaa-0000-4000-8000-000000000001"), std::string("t"), nullptr, nullptr, nullptr});
    TestDatabase writer(odd);
    // The lock forces the immutable open. Without it an ordinary open could find the row, and the
    // escaping would go untested.
    writer.execute("BEGIN EXCLUSIVE");
    EXPECT_EQ(AntigravityCatalog::read(home.path(), odd).sessions.size(), 1u);
    writer.execute("ROLLBACK");
}

} // namespace
} // namespace orvane
