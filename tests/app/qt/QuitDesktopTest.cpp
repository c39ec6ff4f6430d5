// The real program on a desktop of its own while its Codex rate-limit read waits on an app server
// that never answers: Quit and the session's end signals end it at once, with status 0, and take
// the server with it.
#include "base/SqliteConnection.h"
#include "support/CodexLogLines.h"
#include "support/TemporaryFolder.h"
#include "support/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::DesktopSession;
using Clock = std::chrono::steady_clock;

// Well above the few hundred milliseconds an exit takes, well below the read's 10 s deadline.
constexpr auto promptly = 2s;

// The program's windows as "width height x y", one a line.
const std::string listWindows = "for id in $(xdotool search --onlyvisible --class '^orvane$'); do "
                                "eval \"$(xdotool getwindowgeometry --shell \"$id\")\"; "
                                "echo \"$WIDTH $HEIGHT $X $Y\"; done";

struct ExitOutcome
{
    int status = -1;
    bool bySignal = false;
    Clock::duration took {};
};

class QuitDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override { launch(); }

    void launch()
    {
        // Orphans come to this process instead of the system's first one, so a server that the
        // program left behind is still seen here.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // A test run as a background job inherits these ignored; the program keeps what it inherits.
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(signal, SIG_DFL);
        }
        // The server names itself and then waits, never answering.
        const auto bin = session.home() / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "codex") << "#!/bin/sh\necho $$ > '" << serverPid.native() << ".new'\nmv '"
                                     << serverPid.native() << ".new' '" << serverPid.native() << "'\nexec sleep 600\n";
        chmod((bin / "codex").c_str(), 0755);
        // A host window in front: the panel shows beside it, and the tray menu opens.
        session.start({"xterm", "-T", "host", "-e", "sleep", "600"});
        const char* path = std::getenv("PATH");
        program = session.start(
            {"env", "PATH=" + bin.native() + ":" + (path != nullptr ? path : "/usr/bin:/bin"), ORVANE_EXECUTABLE});
        ASSERT_GT(program, 0);
        ASSERT_TRUE(DesktopSession::waitFor([this] { return std::filesystem::exists(serverPid); }, 20))
            << "the program did not ask the Codex app server";
        server = std::stoi(testing::readFile(serverPid));
        ASSERT_TRUE(DesktopSession::waitFor([this] { return trayIcon().has_value(); }, 20)) << "no tray icon";
    }

    // Where the tray icon is, as "x y" of its middle.
    std::optional<std::string> trayIcon() const
    {
        const auto found = session.run(
            {"sh", "-c",
             listWindows + " | awk '$1 <= 48 && $2 <= 48 { print $3 + int($1 / 2), $4 + int($2 / 2); exit }'"});
        return found.output.empty() ? std::nullopt : std::optional(found.output);
    }

    bool menuOpen() const
    {
        return !session.run({"sh", "-c", listWindows + " | awk '$2 > 100 && $1 != 280'"}).output.empty();
    }

    ExitOutcome waitForExit() const
    {
        const auto asked = Clock::now();
        ExitOutcome outcome;
        int status = 0;
        DesktopSession::waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 15);
        outcome.took = Clock::now() - asked;
        outcome.bySignal = WIFSIGNALED(status);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    // Ended, and reaped: a zombie would still answer.
    bool serverGone() const
    {
        return DesktopSession::waitFor([this] { return kill(server, 0) != 0; }, 1);
    }

    static void expectPromptCleanExit(const ExitOutcome& outcome)
    {
        EXPECT_FALSE(outcome.bySignal) << "the program was ended by the signal instead of quitting";
        EXPECT_EQ(outcome.status, 0);
        EXPECT_LT(outcome.took, promptly)
            << std::chrono::duration_cast<std::chrono::milliseconds>(outcome.took).count() << " ms to end";
    }

    DesktopSession session {DesktopSession::Options {.tray = true}};
    std::filesystem::path serverPid = session.home() / "codex.pid";
    pid_t program = -1;
    pid_t server = -1;
};

TEST_F(QuitDesktopTest, QuitFromTheOpenMenuEndsAtOnceWithTheServer)
{
    // The icon takes clicks once the tray has embedded it; until then a click goes nowhere.
    const bool opened = DesktopSession::waitFor(
        [this] {
            std::istringstream where(trayIcon().value_or(""));
            std::string x;
            std::string y;
            where >> x >> y;
            session.run({"xdotool", "mousemove", x, y, "click", "1"});
            return DesktopSession::waitFor([this] { return menuOpen(); }, 1);
        },
        15);
    ASSERT_TRUE(opened) << "the tray menu did not open";
    ASSERT_EQ(session.run({"xdotool", "key", "ctrl+q"}).status, 0);
    expectPromptCleanExit(waitForExit());
    EXPECT_TRUE(serverGone()) << "the Codex app server outlived the program";
}

class QuitSignalTest : public QuitDesktopTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(QuitSignalTest, EndsAtOnceWithTheServer)
{
    ASSERT_EQ(kill(program, GetParam()), 0);
    expectPromptCleanExit(waitForExit());
    EXPECT_TRUE(serverGone()) << "the Codex app server outlived the program";
}

// The cache's write lock is held elsewhere (a snapshot command storing, say), so the refresh waits
// on it for up to SQLite's busy time-out of 3 s.
class QuitWhileStoringTest : public QuitDesktopTest
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(session.home() / ".codex/sessions/2026/12/18");
        std::ofstream(session.home() / ".codex/sessions/2026/12/18/rollout-2026-12-18T08-00-00-a.jsonl")
            << testing::sessionMeta("a") << testing::turnContext("t1")
            << testing::tokenCount(5, {100, 10, 20, 0}, {100, 10, 20, 0});
        ASSERT_EQ(session.run({ORVANE_EXECUTABLE, "--snapshot"}).status, 0);
        holder.emplace(cache.native());
        ASSERT_TRUE(holder->isOpen());
        ASSERT_TRUE(holder->execute("BEGIN IMMEDIATE"));
        launch();
    }

    // Whether the refresh's thread sleeps in SQLite's busy handler.
    bool refreshWaitsForTheLock() const
    {
        const std::filesystem::path tasks = "/proc/" + std::to_string(program) + "/task";
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            if (readText(task.path() / "comm") != "orvane.usage\n") {
                continue;
            }
            const std::string call = readText(task.path() / "syscall");
            return call.starts_with(std::to_string(SYS_clock_nanosleep) + " ")
                || call.starts_with(std::to_string(SYS_nanosleep) + " ");
        }
        return false;
    }

    static std::string readText(const std::filesystem::path& file)
    {
        std::ifstream stream(file);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path cache = session.home() / ".local/share/orvane/usage-v2.sqlite";
    std::optional<SqliteConnection> holder;
};

TEST_F(QuitWhileStoringTest, QuitDoesNotWaitForARefreshStuckOnTheCache)
{
    ASSERT_TRUE(DesktopSession::waitFor([this] { return refreshWaitsForTheLock(); }, 10))
        << "the refresh never waited for the cache";
    ASSERT_EQ(kill(program, SIGTERM), 0);
    expectPromptCleanExit(waitForExit());
    EXPECT_TRUE(serverGone()) << "the Codex app server outlived the program";
    // The abandoned refresh left the cache sound and usable.
    ASSERT_TRUE(holder->execute("ROLLBACK"));
    auto check = holder->prepare("PRAGMA integrity_check");
    ASSERT_EQ(check.step(), SqliteStatement::Step::row);
    EXPECT_EQ(check.text(0), "ok");
    EXPECT_EQ(session.run({ORVANE_EXECUTABLE, "--snapshot"}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(SessionEnd, QuitSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
} // namespace orvane
