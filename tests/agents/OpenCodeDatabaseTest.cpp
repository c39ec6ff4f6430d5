#include "agents/OpenCodeDatabase.h"

#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"
#include "text/StoreError.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using testing::listing;
using testing::TemporaryFolder;
using testing::TestDatabase;

const std::string scratch = "ses_d749ed56fffeN17k1G7G5NK8Hs";
const std::string proj = "ses_d749ef2dbffenlfACnU2PgRc75";

class OpenCodeDatabaseTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    std::filesystem::path file = folder / "opencode.db";

    void SetUp() override { std::filesystem::copy_file(ORVANE_FIXTURES "/opencode/opencode.db", file); }

    void addSession(const std::string& id, std::int64_t updated)
    {
        TestDatabase(file).run("INSERT INTO session(id,project_id,slug,directory,title,version,time_created,"
                               "time_updated) VALUES(?,'p','s','/work/x','Added','1',0,?)",
                               {id, updated});
    }

    void addMessage(const std::string& id, const std::string& session, std::int64_t created, const std::string& data)
    {
        TestDatabase(file).run("INSERT INTO message VALUES(?,?,?,?,?)", {id, session, created, created, data});
    }

    // True when nothing of ours still holds the file: a writer gets its exclusive lock at once.
    bool released()
    {
        TestDatabase writer(file);
        try {
            writer.execute("BEGIN EXCLUSIVE");
            writer.execute("ROLLBACK");
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    std::string failure(const std::filesystem::path& path)
    {
        try {
            OpenCodeDatabase::read(path);
        } catch (const StoreError& error) {
            return error.message();
        }
        return "no error";
    }
};

TEST_F(OpenCodeDatabaseTest, ReadsSessionsAndAssistantMessagesOfTheRealDatabase)
{
    const auto sessions = OpenCodeDatabase::read(file);
    ASSERT_EQ(sessions.size(), 2u);

    const auto& first = sessions[0];
    EXPECT_EQ(first.session,
              (AgentSession {AgentSource::opencode, scratch, "/home/user/src/scratch", "Mock title: hello from a plain",
                             1797634735.533}));
    EXPECT_EQ(first.info, nlohmann::json::parse(R"({"id":"ses_d749ed56fffeN17k1G7G5NK8Hs",
        "directory":"/home/user/src/scratch","title":"Mock title: hello from a plain"})"));
    ASSERT_EQ(first.messages.size(), 2u);
    // The reply with cache writes, then the failed request that still carries its zero counts.
    EXPECT_EQ(first.messages[0], nlohmann::json::parse(R"({"id":"msg_28b612ef00011FnfbNm6M6m9ow","role":"assistant",
        "modelID":"claude-mock","tokens":{"total":4822,"input":4234,"output":93,"reasoning":0,
        "cache":{"write":83,"read":412}},"time":{"created":1797634731761.0,"completed":1797634732637.0}})"));
    EXPECT_EQ(first.messages[1]["id"], "msg_28b613d92001k52hr57jOTGeb1");
    EXPECT_EQ(first.messages[1]["tokens"]["input"], 0);
    EXPECT_EQ(first.messages[1].size(), 5u); // the error itself is not passed on

    const auto& second = sessions[1];
    EXPECT_EQ(second.session.id, proj);
    EXPECT_EQ(second.session.updated, 1797634728.686);
    std::vector<std::string> ids;
    for (const auto& message : second.messages) {
        ids.push_back(message["id"]);
        EXPECT_EQ(message["modelID"], "m1");
    }
    EXPECT_EQ(ids,
              (std::vector<std::string> {"msg_28b611142001nDTEJL4buP9F4x", "msg_28b611f53001rQDuBs6E0C36uQ",
                                         "msg_28b61226e001MApSxJKilg57NM"}));
    EXPECT_TRUE(released());
}

TEST_F(OpenCodeDatabaseTest, KeepsSessionsWithoutRepliesAndSkipsCountsThatAreNoObject)
{
    addSession("ses_a_empty", 1000);
    addMessage("msg_user", "ses_a_empty", 1, R"({"role":"user","time":{"created":1}})");
    addSession("ses_b", 2500);
    addMessage("msg_late", "ses_b", 30, R"({"role":"assistant","tokens":{"input":3},"time":{"created":30}})");
    addMessage("msg_counts_number", "ses_b", 17, R"({"role":"assistant","tokens":7,"time":{"created":17}})");
    addMessage("msg_early", "ses_b", 20,
               R"({"role":"assistant","modelID":"m","tokens":{"output":1},"time":{"created":20,"completed":21.5}})");

    const auto sessions = OpenCodeDatabase::read(file);
    ASSERT_EQ(sessions.size(), 4u);
    EXPECT_EQ(sessions[0].session.id, "ses_a_empty");
    EXPECT_EQ(sessions[0].session.updated, 1);
    EXPECT_TRUE(sessions[0].messages.empty());

    ASSERT_EQ(sessions[1].session.id, "ses_b");
    ASSERT_EQ(sessions[1].messages.size(), 2u);
    EXPECT_EQ(sessions[1].messages[0]["time"], nlohmann::json::parse(R"({"created":20.0,"completed":21.5})"));
    // No model and no completion time: the model is empty text and only the creation time is given.
    EXPECT_EQ(sessions[1].messages[1], nlohmann::json::parse(R"({"id":"msg_late","role":"assistant","modelID":"",
        "tokens":{"input":3},"time":{"created":30.0}})"));
}

// A reply that is still being written carries its counts, zero, and no completion time; one without
// counts, or with counts that are no JSON, makes the whole database unreadable for the pass.
TEST_F(OpenCodeDatabaseTest, AMessageWithoutCountsEndsTheRead)
{
    addSession("ses_b", 2500);
    addMessage("msg_running", "ses_b", 10,
               R"({"role":"assistant","tokens":{"input":0,"output":0,"reasoning":0,"cache":{"read":0,"write":0}},)"
               R"("time":{"created":10}})");
    const auto sessions = OpenCodeDatabase::read(file);
    ASSERT_EQ(sessions.size(), 3u);
    ASSERT_EQ(sessions[0].messages.size(), 1u);
    EXPECT_EQ(sessions[0].messages[0]["time"], nlohmann::json::parse(R"({"created":10.0})"));

    for (const char* data : {R"({"role":"assistant","modelID":"x","time":{"created":11}})",
                             R"({"role":"assistant","tokens":"many","time":{"created":12}})"}) {
        SCOPED_TRACE(data);
        addMessage("msg_without_counts", "ses_b", 11, data);
        EXPECT_THROW(OpenCodeDatabase::read(file), nlohmann::json::parse_error);
        EXPECT_TRUE(released());
        TestDatabase(file).run("DELETE FROM message WHERE id=?", {std::string("msg_without_counts")});
    }
}

TEST_F(OpenCodeDatabaseTest, AMissingFileIsNoError)
{
    EXPECT_TRUE(OpenCodeDatabase::read(folder / "none.db").empty());
    EXPECT_EQ(OpenCodeDatabase::defaultLocation("/data"), "/data/opencode/opencode.db");
}

TEST_F(OpenCodeDatabaseTest, FailuresCarryTheTextTheyShow)
{
    std::filesystem::create_directory(folder / "folder.db");
    EXPECT_EQ(failure(folder / "folder.db"), "OpenCode 数据库无法打开");

    folder.write("garbage.db", std::string(4096, 'g'));
    EXPECT_EQ(failure(folder / "garbage.db"), "OpenCode 数据格式有变");

    const auto empty = folder / "other.db";
    TestDatabase(empty).execute("CREATE TABLE session(id TEXT)");
    EXPECT_EQ(failure(empty), "OpenCode 数据格式有变");

    TestDatabase writer(file);
    writer.execute("BEGIN EXCLUSIVE");
    EXPECT_EQ(failure(file), "OpenCode 读取中断");
    writer.execute("ROLLBACK");
    EXPECT_TRUE(released());
}

// OpenCode keeps its database in write-ahead-log mode; closed, it leaves the file alone beside it.
TEST_F(OpenCodeDatabaseTest, ReadingADatabaseOpenCodeHasClosedLeavesNothingBeside)
{
    TestDatabase(file).execute("PRAGMA journal_mode=WAL");
    addSession("ses_added", 4000);
    ASSERT_EQ(listing(folder.path()), std::vector<std::string> {"opencode.db"});

    const auto sessions = OpenCodeDatabase::read(file);

    EXPECT_EQ(sessions.size(), 3u);
    EXPECT_EQ(listing(folder.path()), std::vector<std::string> {"opencode.db"});
}

// While OpenCode runs, what it committed may be in its log only: the read must see it, and nothing
// that is not committed yet.
TEST_F(OpenCodeDatabaseTest, ReadsWhatOpenCodeCommittedToItsLogWhileItRuns)
{
    TestDatabase(file).execute("PRAGMA journal_mode=WAL");
    TestDatabase opencode(file);
    opencode.execute("PRAGMA wal_autocheckpoint=0");
    opencode.run("INSERT INTO session(id,project_id,slug,directory,title,version,time_created,time_updated) "
                 "VALUES(?,'p','s','/work/x','Committed','1',0,?)",
                 {std::string("ses_committed"), std::int64_t {5000}});
    opencode.execute("BEGIN IMMEDIATE");
    opencode.run("INSERT INTO session(id,project_id,slug,directory,title,version,time_created,time_updated) "
                 "VALUES(?,'p','s','/work/x','Pending','1',0,?)",
                 {std::string("ses_pending"), std::int64_t {6000}});

    const auto sessions = OpenCodeDatabase::read(file);

    std::vector<std::string> ids;
    for (const auto& session : sessions) {
        ids.push_back(session.session.id);
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), "ses_committed"), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "ses_pending"), ids.end());
    opencode.execute("COMMIT");
}

} // namespace
} // namespace orvane
