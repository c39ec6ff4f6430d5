/*
 * Builds a shell command that runs a program in an emptied environment, then collects its output
 * and exit status through popen(). Arguments, feeder and variables enter the command unquoted, so
 * shell syntax works in them; the quoted paths may hold blanks but no single quote.
 */
#include "support/ProgramRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace orvane::testing {

namespace {

// A sanitizer build's settings (the leak suppressions among them) go with the program; nothing else
// of the caller's environment does.
std::string sanitizerSettings()
{
    std::string settings;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            // The trailing blank lets the next assignment follow directly; unset names add
            // nothing.
            settings += std::string(name) + "='" + value + "' ";
        }
    }
    return settings;
}

} // namespace

ProgramOutcome runProgram(const TemporaryFolder& home, const std::string& arguments, const std::string& feeder,
                          const std::string& variables)
{
    return runProgramAt(ORVANE_EXECUTABLE, home, arguments, feeder, variables);
}

ProgramOutcome runProgramAt(const std::filesystem::path& executable, const TemporaryFolder& home,
                            const std::string& arguments, const std::string& feeder, const std::string& variables)
{
    const auto errorFile = home / "stderr.txt";
    const std::string input = feeder.empty() ? "</dev/null" : "";
    // The feeder "echo hi" gives "echo hi | env -i ...": only the program's environment is
    // emptied, and the status is the program's, being last in the pipe.
    const std::string command = (feeder.empty() ? "" : feeder + " | ") + "env -i HOME='" + home.path().string()
        + "' PATH=/usr/bin:/bin " + sanitizerSettings() + variables + " '" + executable.string() + "' " + arguments
        + " " + input + " 2>'" + errorFile.string() + "'";
    auto outcome = runCommand(command);
    // Complete by now, since runCommand() returns only after the shell has ended.
    outcome.error = readFile(errorFile);
    return outcome;
}

ProgramOutcome runCommand(const std::string& command)
{
    ProgramOutcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        outcome.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit status and gives -1.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace orvane::testing
