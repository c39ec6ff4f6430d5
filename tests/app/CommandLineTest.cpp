#include "store/UsageStore.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace orvane {
namespace {

using testing::runProgram;
using testing::TemporaryFolder;

TEST(CommandLineTest, SnapshotTakesTheFormerCacheOverBeforeItsMode)
{
    TemporaryFolder home;
    const auto former = home / ".local/share/Halvora/usage-v2.sqlite";
    {
        std::filesystem::create_directories(former.parent_path());
        UsageStore store("/none", former);
        store.execute("INSERT INTO agent_projects VALUES ('p','Shop')");
    }
    const auto formerBytes = testing::readFile(former);

    runProgram(home, "--snapshot");

    const auto current = home / ".local/share/orvane/usage-v2.sqlite";
    UsageStore copy("/none", current, true);
    std::string name;
    copy.rows("SELECT name FROM agent_projects", {},
              [&](sqlite3_stmt* statement) { name = UsageStore::string(statement, 0); });
    EXPECT_EQ(name, "Shop");
    for (const auto& entry : std::filesystem::directory_iterator(current.parent_path())) {
        EXPECT_NE(entry.path().filename().string().rfind("migration-", 0), 0u) << entry.path();
    }
    EXPECT_EQ(testing::readFile(former), formerBytes);
    EXPECT_TRUE(std::filesystem::exists(home / ".config/orvane/defaults.json"));
}

TEST(CommandLineTest, FailuresGoToStandardErrorWithAFailureStatus)
{
    TemporaryFolder home;
    home.write(".local/share/Halvora/usage-v2.sqlite", std::string(4096, 'x'));
    const auto outcome = runProgram(home, "--snapshot");
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error, "本地用量缓存迁移未完成，请重试\n");
}

} // namespace
} // namespace orvane
