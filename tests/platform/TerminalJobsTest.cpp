#include "platform/linux/TerminalJobs.h"

#include "fakes/FakeWorkspace.h"
#include "host/TerminalApplications.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

using testing::TemporaryFolder;

constexpr std::int32_t terminal = 100;
constexpr long long firstPty = 34816;
constexpr long long secondPty = 34817;

// A made-up /proc: a terminal process, the shells it started on its ptys and the jobs in front.
class FakeProc
{
public:
    // A child of the terminal holding a pty (0: none) whose foreground group is `group`.
    void child(std::int32_t processID, long long pty, long long group, const std::string& commandLine = "bash")
    {
        children += std::to_string(processID) + " ";
        folder.write("proc/" + std::to_string(terminal) + "/task/" + std::to_string(terminal) + "/children", children);
        stat(processID, pty, group);
        process(processID, commandLine, "/usr/bin/bash");
    }

    // A process with a command line (arguments separated by '|') and an executable.
    void process(std::int32_t processID, const std::string& commandLine, const std::filesystem::path& executable)
    {
        std::string arguments = commandLine;
        std::replace(arguments.begin(), arguments.end(), '|', '\0');
        folder.write(base(processID) / "cmdline", arguments + '\0');
        std::filesystem::remove(folder / base(processID) / "exe");
        std::filesystem::create_symlink(executable, folder / base(processID) / "exe");
        if (!std::filesystem::exists(folder / base(processID) / "stat")) {
            stat(processID, 0, -1);
        }
    }

    void stat(std::int32_t processID, long long pty, long long group)
    {
        // The command name holds a space and a parenthesis, as a renamed process's may.
        folder.write(base(processID) / "stat",
                     std::to_string(processID) + " (we) ird) S " + std::to_string(terminal) + " "
                         + std::to_string(processID) + " " + std::to_string(processID) + " " + std::to_string(pty) + " "
                         + std::to_string(group) + " 4194304 1 0 0 0 0 0 0 0 20 0 1 0 100 1000 100\n");
    }

    std::filesystem::path root() const { return folder / "proc"; }
    std::filesystem::path path(std::int32_t processID) const { return folder / base(processID); }

private:
    static std::filesystem::path base(std::int32_t processID) { return "proc/" + std::to_string(processID); }

    TemporaryFolder folder;
    std::string children;
};

struct JobCase
{
    const char* name;
    void (*build)(FakeProc&);
    std::optional<std::string> job;
};

const JobCase jobCases[] = {
    {"a native agent under the name it was started by, though its file is named by its version",
     [](FakeProc& proc) {
         proc.child(101, firstPty, 200);
         proc.process(200, "claude|--resume", "/home/u/.local/share/claude/versions/2.1.12");
     },
     "claude"},
    {"a node script",
     [](FakeProc& proc) {
         proc.child(101, firstPty, 200);
         proc.process(200, "node|--no-warnings|/usr/local/bin/codex|exec", "/usr/bin/node");
     },
     "codex"},
    {"a python script",
     [](FakeProc& proc) {
         proc.child(101, firstPty, 200);
         proc.process(200, "/usr/bin/python3|-u|/opt/agents/opencode", "/usr/bin/python3.11");
     },
     "opencode"},
    {"a deno script after its subcommand",
     [](FakeProc& proc) {
         proc.child(101, firstPty, 200);
         proc.process(200, "deno|run|-A|/srv/dsh", "/usr/bin/deno");
     },
     "dsh"},
    {"a login shell in front", [](FakeProc& proc) { proc.child(101, firstPty, 101, "-bash"); }, "bash"},
    {"two tabs with the same agent, a helper without a pty beside them",
     [](FakeProc& proc) {
         proc.child(101, firstPty, 200);
         proc.child(102, secondPty, 300);
         proc.child(103, 0, -1, "helper");
         proc.process(200, "claude", "/usr/bin/claude");
         proc.process(300, "node|/usr/bin/claude", "/usr/bin/node");
     },
     "claude"},
    {"two tabs with different agents",
     [](FakeProc& proc) {
         proc.child(101, firstPty, 200);
         proc.child(102, secondPty, 300);
         proc.process(200, "claude", "/usr/bin/claude");
         proc.process(300, "codex", "/usr/bin/codex");
     },
     std::nullopt},
    {"a job that vanished", [](FakeProc& proc) { proc.child(101, firstPty, 200); }, std::nullopt},
    {"a terminal that vanished", [](FakeProc&) {}, std::nullopt},
    {"a pty without a foreground group", [](FakeProc& proc) { proc.child(101, firstPty, -1); }, std::nullopt},
    {"an entry that cannot be read",
     [](FakeProc& proc) {
         proc.child(101, firstPty, 200);
         proc.process(200, "claude", "/usr/bin/claude");
         std::filesystem::remove(proc.path(200) / "cmdline");
         std::filesystem::create_directory(proc.path(200) / "cmdline");
     },
     std::nullopt},
};

TEST(TerminalJobsTest, NamesTheOneJobInFrontOfTheTerminalsPtys)
{
    for (const JobCase& test : jobCases) {
        FakeProc proc;
        test.build(proc);
        EXPECT_EQ(TerminalJobs::foregroundJob(proc.root(), terminal), test.job) << test.name;
    }
}

TEST(TerminalJobsTest, TitlesEndInTheJob)
{
    EXPECT_EQ(TerminalJobs::titled("✳ Fix the parser", "claude"), "✳ Fix the parser — claude");
    EXPECT_EQ(TerminalJobs::titled("", "claude"), "claude");
    EXPECT_EQ(TerminalJobs::titled("notes", std::nullopt), "notes");
}

// Reads only what changed, at most once a second for each terminal after its first second,
// nothing for other programs.
TEST(TerminalJobsTest, ReadsAChangedTerminalAtMostOnceASecond)
{
    FakeProc proc;
    testing::FakeWorkspace processes;
    processes.applications
        = {{terminal, "XTerm", "XTerm", std::nullopt, {}}, {7, "firefox", "Firefox", std::nullopt, {}}};
    double now = 50;
    TerminalJobs jobs(processes, TerminalApplications::applicationIDs, proc.root(), [&] { return now; });

    // A new window, read before the terminal started its child; then the shell that starts the
    // agent, then the agent, which titles the window: each change of the first second is read.
    jobs.changed(terminal);
    jobs.changed(7);
    EXPECT_TRUE(jobs.update().empty());
    EXPECT_EQ(jobs.job(7), std::nullopt);
    now += 0.05;
    proc.child(101, firstPty, 101, "sh|-c|claude");
    jobs.changed(terminal);
    EXPECT_EQ(jobs.update(), std::set<std::int32_t>({terminal}));
    EXPECT_EQ(jobs.job(terminal), "sh");
    now += 0.05;
    proc.process(101, "claude", "/usr/bin/claude");
    jobs.changed(terminal);
    jobs.changed(7);
    EXPECT_EQ(jobs.update(), std::set<std::int32_t>({terminal}));
    EXPECT_EQ(jobs.job(terminal), "claude");
    EXPECT_FALSE(jobs.pending()) << "the other program is not read again";

    // After the first second: a change a second after the last read is read at once, the next one
    // within the second waits for the second to pass.
    now += 1;
    proc.process(101, "opencode", "/usr/bin/opencode");
    jobs.changed(terminal);
    EXPECT_EQ(jobs.update(), std::set<std::int32_t>({terminal}));
    EXPECT_EQ(jobs.job(terminal), "opencode");
    proc.process(101, "codex", "/usr/bin/codex");
    now += 0.4;
    jobs.changed(terminal);
    EXPECT_TRUE(jobs.update().empty());
    EXPECT_TRUE(jobs.pending());
    now += 0.6;
    EXPECT_EQ(jobs.update(), std::set<std::int32_t>({terminal}));
    EXPECT_EQ(jobs.job(terminal), "codex");

    // Nothing changed: nothing is read, even when /proc did change.
    proc.process(101, "dsh", "/usr/bin/dsh");
    now += 5;
    EXPECT_FALSE(jobs.pending());
    EXPECT_TRUE(jobs.update().empty());
    EXPECT_EQ(jobs.job(terminal), "codex");

    // A new active window counts as a change for every terminal.
    jobs.changedAll();
    EXPECT_EQ(jobs.update(), std::set<std::int32_t>({terminal}));
    EXPECT_EQ(jobs.job(terminal), "dsh");

    jobs.retain({7});
    EXPECT_EQ(jobs.job(terminal), std::nullopt);
}

} // namespace
} // namespace orvane
