#pragma once

#include "base/FileDescriptor.h"

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace orvane {

// SIGTERM, SIGINT and SIGHUP end the application as Quit does: the handler only writes a byte to
// a pipe, and the event loop, reading it, calls `quit`. A signal that was ignored when the program
// started (nohup, a shell's background job) stays ignored. One at a time, on the main thread.
class QuitSignals final
{
public:
    explicit QuitSignals(std::function<void()> quit);
    // Puts the former handlers back.
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct Former
    {
        int signal = 0;
        struct sigaction action
        {
        };
    };

    void delivered();

    std::function<void()> quit;
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<Former> former;
};

} // namespace orvane
