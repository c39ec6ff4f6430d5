/*
 * Launches small shell scripts through ChildProcess and checks its pipes, its arguments and
 * environment, and how it ends a child. Destroying the object must end the child and reap it, so
 * the tests reset the pointer before they look for leftovers.
 */
#include "quota/ChildProcess.h"

#include "support/ChildProcesses.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;

std::unique_ptr<ChildProcess> shell(const TemporaryFolder& folder, const std::string& script)
{
    return ChildProcess::launch("/bin/sh", {"-c", script}, folder.path(), {"PATH=/usr/bin:/bin"});
}

TEST(ChildProcessTest, WritingToAChildThatIsGoneFailsWithoutASignal)
{
    TemporaryFolder folder;
    auto child = shell(folder, "exit 0");
    ASSERT_NE(child, nullptr);
    std::string output;
    // Waits for the shell to close its output on exit, so that the write below meets a pipe
    // without a reader.
    while (child->read(output, 5000) == ChildProcess::ReadStatus::interrupted) { }
    // More than a pipe holds, so the write cannot vanish into the buffer.
    EXPECT_FALSE(child->write(std::string(1 << 20, 'x')));
    child.reset();
    EXPECT_TRUE(testing::noChildLeft());
}

TEST(ChildProcessTest, KillsAChildThatIgnoresTheTerminateRequest)
{
    TemporaryFolder folder;
    auto child = shell(folder, "trap '' TERM; echo ready; exec sleep 30");
    ASSERT_NE(child, nullptr);
    std::string output;
    // The word is printed after the trap is set. Ending the child earlier could hit a shell that
    // still obeys the request, and the kill would go untested.
    while (output.find('\n') == std::string::npos) {
        ASSERT_NE(child->read(output, 5000), ChildProcess::ReadStatus::timedOut);
    }
    child.reset();
    EXPECT_TRUE(testing::noChildLeft());
}

TEST(ChildProcessTest, PassesArgumentsVerbatimAndTheGivenEnvironmentOnly)
{
    TemporaryFolder folder;
    // The "sh" after the script becomes $0, so the odd string arrives as $1. HOME is not passed on
    // and prints as nothing.
    auto child = ChildProcess::launch("/bin/sh", {"-c", "printf '%s|%s|%s' \"$1\" \"$A\" \"$HOME\"", "sh", "a b;$(x)"},
                                      folder.path(), {"A=1"});
    ASSERT_NE(child, nullptr);
    std::string output;
    while (child->read(output, 5000) == ChildProcess::ReadStatus::data) { }
    EXPECT_EQ(output, "a b;$(x)|1|");
}

} // namespace
} // namespace orvane
