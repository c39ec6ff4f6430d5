/*
 * Runs the program as a separate process on a temporary home and checks what a caller can observe:
 * exit status, standard output, standard error and the files left behind. A test prepares files
 * below its home where it needs them, calls runProgram and then reads the results back from the
 * same home. Snapshot failures show in the exit status, while hook failures are told on standard
 * error alone and still exit with 0. Hook input comes from a file through feeding, apart from the
 * test that streams far more than the bound.
 */
#include "agents/ClaudeHookState.h"
#include "store/UsageStore.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using testing::runProgram;
using testing::TemporaryFolder;

// Standard input from a file of the home folder.
std::string feeding(const TemporaryFolder& home, std::string_view input)
{
    // Only the file's path reaches the shell, so the quotes and braces of the JSON need no
    // escaping. Calls on one home share stdin.txt, so run the program before feeding it anew.
    return "cat '" + home.write("stdin.txt", input).string() + "'";
}

TEST(CommandLineTest, SnapshotTakesTheFormerCacheOverBeforeItsMode)
{
    TemporaryFolder home;
    const auto former = home / ".local/share/Halvora/usage-v2.sqlite";
    {
        std::filesystem::create_directories(former.parent_path());
        UsageStore store("/none", former);
        store.execute("INSERT INTO agent_projects VALUES ('p','Shop')");
    }
    // Read after the scope above has destroyed the store, so that closing the database cannot
    // change the file between this reading and the comparison at the end.
    const auto formerBytes = testing::readFile(former);

    runProgram(home, "--snapshot");

    const auto current = home / ".local/share/orvane/usage-v2.sqlite";
    // The home held nothing but the former cache, so a row found here must have come from it.
    UsageStore copy("/none", current, true);
    std::string name;
    copy.rows("SELECT name FROM agent_projects", {},
              [&](const SqliteStatement& statement) { name = statement.text(0); });
    EXPECT_EQ(name, "Shop");
    // rfind from position 0 can match only at the start, so a result of 0 would mean that a
    // migration- file stayed beside the cache.
    for (const auto& entry : std::filesystem::directory_iterator(current.parent_path())) {
        EXPECT_NE(entry.path().filename().string().rfind("migration-", 0), 0u) << entry.path();
    }
    EXPECT_EQ(testing::readFile(former), formerBytes);
    EXPECT_TRUE(std::filesystem::exists(home / ".config/orvane/defaults.json"));
}

TEST(CommandLineTest, FailuresGoToStandardErrorWithAFailureStatus)
{
    TemporaryFolder home;
    // 4096 letters x lack the SQLite header, so this former cache cannot be taken over.
    home.write(".local/share/Halvora/usage-v2.sqlite", std::string(4096, 'x'));
    const auto outcome = runProgram(home, "--snapshot");
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error, "本地用量缓存迁移未完成，请重试\n");
}

TEST(CommandLineTest, SnapshotRefusesAnotherProgramsDatabaseAsItsCache)
{
    TemporaryFolder home;
    const auto other = home / "other.db";
    // A valid database with a foreign table, so the refusal cannot come from an unreadable file.
    // The temporary object is gone at the end of the statement, before the bytes are read.
    testing::TestDatabase(other).execute("CREATE TABLE notes(body TEXT)");
    const auto before = testing::readFile(other);
    const auto outcome = runProgram(home, "--snapshot --cache '" + other.string() + "'");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error, other.string() + " 不是 orvane 的用量缓存，未作改动\n");
    EXPECT_EQ(testing::readFile(other), before);
}

TEST(CommandLineTest, HookModeStoresTheEventInTheSupportFolder)
{
    TemporaryFolder home;
    const auto outcome
        = runProgram(home, "--claude-hook",
                     feeding(home, R"({"session_id":"abc","hook_event_name":"UserPromptSubmit","cwd":"/work"})"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error, "");
    // SHA-256 of "abc".
    const auto state = nlohmann::json::parse(testing::readFile(
        home
        / ".local/share/orvane/Runtime/claude/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.json"));
    // The file name holds only the hash, so the session's own id has to be found inside.
    EXPECT_EQ(state["sessionId"], "abc");
    EXPECT_EQ(state["running"], true);
}

TEST(CommandLineTest, HookModeSaysWhyInTheInterfaceLanguageAndStillSucceeds)
{
    struct Case
    {
        // Null means that no defaults.json is written and the environment alone decides.
        const char* savedLanguage;
        std::string variables;
        std::string error;
    };
    // A saved language wins over the environment: "en" stays English under a Chinese LANG. With
    // "system" or nothing saved the variables decide, and in the last case zh_TW in LANGUAGE gives
    // Chinese although de stands before it and LANG is English.
    const std::vector<Case> cases = {
        {nullptr, "", "orvane could not save run status\n"},
        {"zh-Hans", "", "orvane 状态保存失败\n"},
        {"en", "LANG=zh_CN.UTF-8", "orvane could not save run status\n"},
        {nullptr, "LANG=zh_CN.UTF-8", "orvane 状态保存失败\n"},
        {"system", "LANGUAGE=de:zh_TW LANG=en_US.UTF-8", "orvane 状态保存失败\n"},
    };
    for (const auto& item : cases) {
        // A new home for each case, so that a saved language does not carry over to the next.
        TemporaryFolder home;
        if (item.savedLanguage) {
            home.write(".config/orvane/defaults.json",
                       nlohmann::json {{"interfaceLanguage", item.savedLanguage}}.dump());
        }
        // Empty input is no JSON, so the writer refuses it.
        const auto outcome = runProgram(home, "--claude-hook", feeding(home, ""), item.variables);
        EXPECT_EQ(outcome.status, 0) << item.variables;
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.error, item.error)
            << (item.savedLanguage ? item.savedLanguage : "-") << " " << item.variables;
    }
}

TEST(CommandLineTest, HookModeReadsNoMoreThanItsBound)
{
    const std::string event = R"({"session_id":"abc","hook_event_name":"Stop"})";
    // The event is padded with spaces to the exact size. Whitespace after a JSON value is allowed,
    // so the two inputs differ in length alone, and the one a single byte over the bound must
    // leave not even the folder.
    for (const std::size_t size : {ClaudeHookState::maximumInput, ClaudeHookState::maximumInput + 1}) {
        SCOPED_TRACE(size);
        TemporaryFolder home;
        const auto outcome
            = runProgram(home, "--claude-hook", feeding(home, event + std::string(size - event.size(), ' ')));
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.error, size == ClaudeHookState::maximumInput ? "" : "orvane could not save run status\n");
        EXPECT_EQ(std::filesystem::exists(home / ".local/share/orvane/Runtime/claude"),
                  size == ClaudeHookState::maximumInput);
    }

    // Far more input than the bound: the program leaves before the writer is done, which then
    // fails on the closed pipe instead of finishing.
    TemporaryFolder home;
    const auto writer = home / "writer-status";
    const auto outcome
        = runProgram(home, "--claude-hook", "(head -c 1G /dev/zero; echo $? >'" + writer.string() + "')");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error, "orvane could not save run status\n");
    // The subshell notes the status of head once it ends; 0 would mean that the whole gigabyte was
    // taken.
    EXPECT_NE(testing::readFile(writer), "0\n");
}

TEST(CommandLineTest, HookModeFailsQuietlyWhenTheRuntimeFolderCannotBeMade)
{
    TemporaryFolder home;
    // A plain file in the place of a parent folder stops its creation even for root, which missing
    // permissions would not.
    home.write(".local/share/orvane/Runtime", "a file where the folder belongs");
    const auto outcome
        = runProgram(home, "--claude-hook", feeding(home, R"({"session_id":"abc","hook_event_name":"Stop"})"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error, "orvane could not save run status\n");
}

// Folders 0700 and files 0600 of every command-line mode, even when the process lets everyone in.
TEST(CommandLineTest, ModesKeepTheirFilesToTheOwnerWhateverTheMask)
{
    TemporaryFolder home;
    // Child processes inherit the mask, and 0 lets every requested bit through. Under 077 a file
    // requested as 0666 would come out as 0600 and pass by luck.
    const mode_t mask = umask(0);
    const auto hook
        = runProgram(home, "--claude-hook", feeding(home, R"({"session_id":"abc","hook_event_name":"Stop"})"));
    const auto capture = runProgram(home, "--capture-claude-quota",
                                    feeding(home, R"({"rate_limits":{"five_hour":{"used_percentage":25}}})"));
    const auto snapshot = runProgram(home, "--snapshot");
    // Restored before the first ASSERT, which leaves the test at once when it fails and would keep
    // the open mask for later tests.
    umask(mask);
    ASSERT_EQ(hook.status, 0);
    ASSERT_EQ(hook.error, "");
    ASSERT_EQ(capture.status, 0) << capture.error;
    ASSERT_EQ(snapshot.status, 0) << snapshot.error;

    const auto data = home / ".local/share/orvane";
    const struct
    {
        std::filesystem::path path;
        unsigned mode;
    } expected[] = {
        {data, 0700},
        {data / "Runtime", 0700},
        {data / "Runtime/claude", 0700},
        {data / "Runtime/claude/runtime.lock", 0600},
        {data / "Runtime/claude/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.json", 0600},
        {data / "Quotas", 0700},
        {data / "Quotas/claude.json", 0600},
        {data / "usage-v2.sqlite", 0600},
        {home / ".config/orvane", 0700},
        {home / ".config/orvane/defaults.json", 0600},
    };
    for (const auto& item : expected) {
        struct stat status
        {
        };
        ASSERT_EQ(stat(item.path.c_str(), &status), 0) << item.path;
        // The mask drops the file type bits: a folder's 040700 becomes 0700.
        EXPECT_EQ(status.st_mode & 0777, item.mode) << item.path;
    }
}

TEST(CommandLineTest, HookModeTakesNoLockThroughALinkPlantedInItsPlace)
{
    TemporaryFolder home;
    const auto folder = home / ".local/share/orvane/Runtime/claude";
    std::filesystem::create_directories(folder);
    // The target does not exist, so creating the lock through the link would make it. Its absence
    // at the end shows that the link was not followed.
    const auto target = home / "made-by-the-hook";
    std::filesystem::create_symlink(target, folder / "runtime.lock");

    const auto outcome
        = runProgram(home, "--claude-hook", feeding(home, R"({"session_id":"abc","hook_event_name":"Stop"})"));

    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error, "orvane could not save run status\n");
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
} // namespace orvane
