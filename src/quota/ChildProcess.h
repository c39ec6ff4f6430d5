#pragma once

#include "base/FileDescriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Cancellation;

// A child program spoken to over its standard input and output; its standard error is discarded.
// It runs in a process group of its own, which a terminal's Ctrl+C does not reach. Ending the
// object ends the group: asked to terminate, killed when the child is still there after a short
// grace, and the child reaped before the destructor returns, so no zombie stays behind.
class ChildProcess
{
public:
    enum class ReadStatus { data, interrupted, closed, timedOut, cancelled, failed };

    // None when the pipes cannot be made or the program cannot be started. A read waits on the
    // cancellation too, when one is given.
    static std::unique_ptr<ChildProcess> launch(const std::filesystem::path& executable,
                                                const std::vector<std::string>& arguments,
                                                const std::filesystem::path& workingFolder,
                                                const std::vector<std::string>& environment,
                                                const Cancellation* cancellation = nullptr);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes everything; false once the child has closed its input (no SIGPIPE is raised).
    bool write(std::string_view data);
    // Waits up to the time-out for output and appends what is available; `cancelled` once the
    // cancellation is thrown.
    ReadStatus read(std::string& buffer, int timeoutMilliseconds);

    pid_t processID() const { return child; }

private:
    ChildProcess(pid_t child, FileDescriptor input, FileDescriptor output, const Cancellation* cancellation);

    pid_t child;
    FileDescriptor input;
    FileDescriptor output;
    const Cancellation* cancellation;
};

} // namespace orvane
