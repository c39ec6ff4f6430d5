#pragma once

#include "base/FileDescriptor.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

// A program a test starts, with the test's environment plus `variables` ("NAME=value", replacing
// a variable of the same name). Its standard output is read line by line; it is ended and reaped
// with the object, stopped or not.
class SpawnedProgram
{
public:
    SpawnedProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& variables = {});
    ~SpawnedProgram();

    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    pid_t pid() const { return child; }
    // The next line of output without its newline; none when none came in time or the output ended.
    std::optional<std::string> readLine(double seconds);

private:
    pid_t child = -1;
    FileDescriptor output;
    std::string buffered;
};

} // namespace orvane::testing
