#pragma once

#include "support/TemporaryFolder.h"

#include <string>

namespace orvane::testing {

struct ProgramOutcome
{
    int status = -1;
    std::string output;
    std::string error;
};

// Runs the real program on a temporary home and nothing else of the caller's environment but the
// extra `variables` ("NAME=value ..."). Standard input comes from the shell command `feeder`, or
// is empty.
ProgramOutcome runProgram(const TemporaryFolder& home, const std::string& arguments, const std::string& feeder = "",
                          const std::string& variables = "");
// The same for another copy of the program.
ProgramOutcome runProgramAt(const std::filesystem::path& executable, const TemporaryFolder& home,
                            const std::string& arguments, const std::string& feeder = "",
                            const std::string& variables = "");
// A shell command's status and standard output; its standard error stays the caller's.
ProgramOutcome runCommand(const std::string& command);

} // namespace orvane::testing
