#pragma once

#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

// A desktop of its own for one test: Xvfb, openbox, optionally picom (xrender backend) and a trayer
// tray, with a temporary home and XDG folders and D-Bus switched off. Programs started in it end
// with it. The screen is 1280 × 800.
class DesktopSession
{
public:
    struct Options
    {
        bool compositor = false;
        bool tray = false;
    };

    struct Outcome
    {
        int status = -1;
        std::string output;
    };

    // Waits until the window manager (and the compositor, when asked for) runs; throws
    // std::runtime_error when one does not come up within a few seconds.
    explicit DesktopSession(Options options);
    DesktopSession();
    ~DesktopSession();

    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const std::string& display() const { return server.display(); }
    const std::filesystem::path& home() const { return homeFolder; }

    // Starts a program with the session's environment; it is ended with the session.
    pid_t start(const std::vector<std::string>& arguments);
    // Runs a program to its end with the session's environment and gives its standard output.
    Outcome run(const std::vector<std::string>& arguments) const;
    // Points this process's own environment at the session, for a toolkit started in the test.
    void enter() const;

    // Asks until the condition holds, every 20 ms, at most `seconds`.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 5);
    // Whether the root window names a window manager, and whether a compositor owns its selection.
    bool windowManagerRuns() const;
    bool compositorRuns() const;

private:
    XvfbServer server;
    TemporaryFolder folder;
    std::filesystem::path homeFolder;
    std::vector<std::string> variables;
    std::vector<pid_t> children;

    pid_t spawn(const std::vector<std::string>& arguments, int output) const;
    // Starts the program and waits at most `seconds` until it is ready.
    bool startUntil(const std::vector<std::string>& arguments, const std::function<bool()>& ready, double seconds);
};

} // namespace orvane::testing
