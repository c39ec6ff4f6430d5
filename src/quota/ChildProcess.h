#pragma once

#include "base/FileDescriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// A child program spoken to over its standard input and output; its standard error is discarded.
// Ending the object ends the child: it is asked to terminate and reaped, so no zombie stays behind.
class ChildProcess
{
public:
    enum class ReadStatus { data, interrupted, closed, timedOut, failed };

    // None when the pipes cannot be made or the program cannot be started.
    static std::unique_ptr<ChildProcess> launch(const std::filesystem::path& executable,
                                                const std::vector<std::string>& arguments,
                                                const std::filesystem::path& workingFolder,
                                                const std::vector<std::string>& environment);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes everything; false once the child has closed its input (no SIGPIPE is raised).
    bool write(std::string_view data);
    // Waits up to the time-out for output and appends what is available.
    ReadStatus read(std::string& buffer, int timeoutMilliseconds);

    pid_t processID() const { return child; }

private:
    ChildProcess(pid_t child, FileDescriptor input, FileDescriptor output);

    pid_t child;
    FileDescriptor input;
    FileDescriptor output;
};

} // namespace orvane
