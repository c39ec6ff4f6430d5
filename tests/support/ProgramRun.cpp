#include "support/ProgramRun.h"

#include <sys/wait.h>

#include <cstdio>

namespace orvane::testing {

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
    const std::string command = (feeder.empty() ? "" : feeder + " | ") + "env -i HOME='" + home.path().string()
        + "' PATH=/usr/bin:/bin " + variables + " '" + executable.string() + "' " + arguments + " " + input + " 2>'"
        + errorFile.string() + "'";
    auto outcome = runCommand(command);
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
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace orvane::testing
