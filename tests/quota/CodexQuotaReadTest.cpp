/*
 * Exercises CodexQuota::read against shell scripts that play the server, covering a full exchange,
 * noise between replies, broken servers, the deadline and cancellation. The exchange is initialize
 * with id 0, then an initialized notification and a rate limit request with id 1. Most scripts end
 * in a long sleep, so a read that finishes early must have ended the server itself, and the tests
 * then check that no child is left.
 */
#include "base/Cancellation.h"
#include "quota/CodexQuota.h"
#include "support/ChildProcesses.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::noChildLeft;
using testing::TemporaryFolder;
using Clock = std::chrono::steady_clock;

// The first line answers initialize and the rest is sent after the next two requests.
const std::string fixture = ORVANE_FIXTURES "/codex/app-server-replies.jsonl";

// A stand-in for "codex app-server": a shell script that the test writes.
struct FakeServer
{
    TemporaryFolder folder;
    // Passed to read as the root and seen by the scripts as CODEX_HOME, which is how files they
    // write there can be read back by recorded().
    std::filesystem::path root = folder / "codex-home";
    std::filesystem::path home = folder / "home";

    explicit FakeServer(const std::string& body)
    {
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(home);
        const auto script = folder.write("codex", "#!/bin/sh\n" + body);
        // Without the execute bit the server could not be started.
        chmod(script.c_str(), 0755);
    }

    std::optional<CodexQuota> read(std::chrono::milliseconds deadline = 10s) const
    {
        return CodexQuota::read(folder / "codex", root, home, deadline);
    }
    std::string recorded(const char* name) const { return testing::readFile(root / name); }
};

// Whether a process runs: it may be gone, or a zombie of a parent that never reaps.
bool running(pid_t process)
{
    const std::filesystem::path stat = "/proc/" + std::to_string(process) + "/stat";
    // A process that was just killed may take a moment to disappear, so only one that lasts the
    // full two seconds counts as running.
    const auto giveUp = Clock::now() + 2s;
    while (Clock::now() < giveUp) {
        const std::string text = std::filesystem::exists(stat) ? testing::readFile(stat) : "";
        // The state follows the command name in parentheses, as in "123 (sleep) Z 1". The name may
        // itself contain a parenthesis, so the last one is searched for. If the process is gone
        // the text is empty and nothing is found.
        const auto end = text.rfind(')');
        if (end == std::string::npos || text.compare(end, 3, ") Z") == 0) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(CodexQuotaReadTest, ReadsTheRateLimitsFromARecordedServer)
{
    const FakeServer server("pwd > \"$CODEX_HOME/cwd\"\n"
                            "read -r line; printf '%s\\n' \"$line\" > \"$CODEX_HOME/requests\"\n"
                            "head -n 1 '"
                            + fixture
                            + "'\n"
                              "read -r line; printf '%s\\n' \"$line\" >> \"$CODEX_HOME/requests\"\n"
                              "read -r line; printf '%s\\n' \"$line\" >> \"$CODEX_HOME/requests\"\n"
                              "tail -n +2 '"
                            + fixture
                            + "'\n"
                              "exec sleep 30\n");
    const auto quota = server.read();
    ASSERT_TRUE(quota.has_value());
    EXPECT_DOUBLE_EQ(*quota->remaining(300, 1'900'000'000), 0.58);
    EXPECT_DOUBLE_EQ(*quota->remaining(10080, 1'900'000'000), 0.83);
    // The middle message has no id because it is a notification, so the script sends nothing
    // between reading it and the request after it.
    EXPECT_EQ(
        server.recorded("requests"),
        "{\"id\":0,\"method\":\"initialize\",\"params\":{\"clientInfo\":{\"name\":\"orvane\",\"version\":\"1.2\"}}}\n"
        "{\"method\":\"initialized\"}\n"
        "{\"id\":1,\"method\":\"account/rateLimits/read\"}\n");
    EXPECT_EQ(server.recorded("cwd"), server.home.string() + "\n");
    EXPECT_TRUE(noChildLeft()) << "the server still runs or was never reaped";
}

TEST(CodexQuotaReadTest, SkipsWhatIsNotItsReplyAndJoinsSplitLines)
{
    // Before the real first reply come plain text, a notification, an early reply with id 1 and a
    // reply whose id is the string "0". The 99 percent of the early reply must not be taken. Later
    // an error for the finished request 0 and a reply with an unknown id are passed over too. Both
    // real replies arrive in pieces, the last one with its newline on its own.
    const FakeServer server(R"(read -r line
echo 'starting up'
echo '{"method":"configWarning","params":{}}'
echo '{"id":1,"result":{"rateLimits":{"primary":{"usedPercent":99,"windowDurationMins":300}}}}'
echo '{"id":"0","result":{}}'
printf '{"id":0,'; sleep 0.1; printf '"result":{}}\n'
read -r line; read -r line
echo '{"id":0,"error":{}}'
echo '{"id":7,"result":{}}'
printf '{"id":1,"result":{"rateLimits":{"primary":{"usedPercent":40,'; sleep 0.1
printf '"windowDurationMins":300}}}}'; sleep 0.1; printf '\n'
exec sleep 30
)");
    const auto quota = server.read();
    ASSERT_TRUE(quota.has_value());
    EXPECT_EQ(quota->primary, (CodexQuota::Window {40, 300, std::nullopt}));
    EXPECT_TRUE(noChildLeft());
}

TEST(CodexQuotaReadTest, GivesUpAtOnceOnABrokenServer)
{
    // None of these servers can still give a usable answer. The long line is 1100000 bytes without
    // a newline, against a limit of 1048576.
    const struct
    {
        const char* name;
        std::string body;
    } servers[] = {
        {"initialize answered with an error",
         "read -r line\necho '{\"id\":0,\"error\":{\"code\":-32600,\"message\":\"no\"}}'\nexec sleep 30\n"},
        {"exits after the first request", "read -r line\nexit 0\n"},
        {"closes its output but keeps running", "read -r line\nexec sleep 30 >&-\n"},
        {"writes a line longer than 1 MiB", "read -r line\nhead -c 1100000 /dev/zero | tr '\\0' x\nexec sleep 30\n"},
        {"answers with a reply that does not decode",
         "read -r line\necho '{\"id\":0,\"result\":{}}'\nread -r line; read -r line\n"
         "echo '{\"id\":1,\"result\":{\"rateLimits\":{\"primary\":{\"usedPercent\":\"x\"}}}}'\nexec sleep 30\n"},
    };
    for (const auto& example : servers) {
        SCOPED_TRACE(example.name);
        const FakeServer server(example.body);
        const auto started = Clock::now();
        EXPECT_FALSE(server.read().has_value());
        // Half the default deadline of ten seconds, which tells giving up from timing out.
        EXPECT_LT(Clock::now() - started, 5s) << "waited for the deadline instead of giving up";
        EXPECT_TRUE(noChildLeft());
    }
}

TEST(CodexQuotaReadTest, EndsASilentServerAtTheDeadline)
{
    const FakeServer server("exec sleep 30\n");
    const auto started = Clock::now();
    EXPECT_FALSE(server.read(300ms).has_value());
    // The lower bound shows that the read really waited and did not fail early for another reason.
    EXPECT_GE(Clock::now() - started, 300ms);
    EXPECT_TRUE(noChildLeft());
}

TEST(CodexQuotaReadTest, ACancelledReadEndsAtOnceAndTakesTheServerWithIt)
{
    // The server's helper shares its group; a terminate request that reached the server alone
    // would leave it running.
    const FakeServer server("sleep 30 & echo $! > \"$CODEX_HOME/helper\"\nexec sleep 30\n");
    Cancellation quitting;
    const auto started = Clock::now();
    // The pause lets the script start its helper and record the process id. The thread is declared
    // after the cancellation it uses, so it is joined before that is destroyed.
    std::jthread quit([&quitting] {
        std::this_thread::sleep_for(200ms);
        quitting.cancel();
    });
    EXPECT_FALSE(CodexQuota::read(server.folder / "codex", server.root, server.home, 10s, &quitting).has_value());
    EXPECT_LT(Clock::now() - started, 2s) << "waited for the deadline instead of the cancellation";
    EXPECT_TRUE(noChildLeft());
    // The helper is the server's child and not ours, so noChildLeft cannot see it and its process
    // id has to be looked up.
    EXPECT_FALSE(running(std::stoi(server.recorded("helper")))) << "the server's helper outlived it";
    // Once cancelled, no server is started at all.
    EXPECT_FALSE(CodexQuota::read(server.folder / "codex", server.root, server.home, 10s, &quitting).has_value());
    EXPECT_TRUE(testing::childProcesses().empty());
}

TEST(CodexQuotaReadTest, NoneWhenTheServerCannotBeStarted)
{
    TemporaryFolder folder;
    EXPECT_FALSE(CodexQuota::read(folder / "missing", folder.path(), folder.path()).has_value());
    // This file exists but is never made executable, a different failure from the missing path
    // above.
    folder.write("not-executable", "#!/bin/sh\n");
    EXPECT_FALSE(CodexQuota::read(folder / "not-executable", folder.path(), folder.path()).has_value());
    EXPECT_TRUE(testing::childProcesses().empty());
}

} // namespace
} // namespace orvane
