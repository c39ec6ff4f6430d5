#pragma once

#include "platform/Workspace.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// The job in front of a terminal emulator, for the window list to add to the terminal's title as
// the terminals on other desktops do: Linux terminals show only what the program inside sets, and
// agents title their terminal without their own name. The job comes from /proc: the ptys that the
// terminal process's children hold, and each pty's foreground process group. A terminal process
// that serves several windows (one process, many tabs) gives a job only when every tab runs one of
// the same name, since X does not tell which pty belongs to which window.
//
// /proc is read only for processes told of a change (a window that appeared or was retitled, a new
// active window), at most once a second for each after its first second; a still desktop costs
// nothing. Main thread only.
class TerminalJobs
{
public:
    // A process is a terminal when `processes` gives it one of the application ids `terminals`;
    // `processes`, `terminals` and `uptime` (seconds on a monotonic clock) must outlive this.
    TerminalJobs(const Workspace& processes, std::span<const std::string_view> terminals,
                 std::filesystem::path procRoot, std::function<double()> uptime);

    // A window of this process appeared or changed its title: its job is read again when it is due.
    void changed(std::int32_t processID);
    // The active window changed: every known terminal's job is read again when it is due.
    void changedAll();
    // Whether a changed process waits to be read.
    bool pending() const;
    // Reads the changed processes whose last read is a second old; gives those whose job is now
    // another.
    std::set<std::int32_t> update();
    // The job last read for the process; none for a process that is no terminal or shows no one job.
    std::optional<std::string> job(std::int32_t processID) const;
    // Forgets every process but these, the owners of the windows listed now.
    void retain(const std::set<std::int32_t>& processIDs);

    // The title with the job added, as the window list gives it.
    static std::string titled(const std::string& title, const std::optional<std::string>& job);
    // The name of the one job in front of the terminal process's ptys; none when the process is gone,
    // an entry cannot be read, a pty has no foreground group, or two ptys run jobs of other names.
    static std::optional<std::string> foregroundJob(const std::filesystem::path& procRoot, std::int32_t terminal);

    static constexpr double readInterval = 1;

private:
    struct Process
    {
        bool terminal = false;
        std::optional<std::string> job;
        // When the process was first read, and last.
        std::optional<double> firstSeen;
        std::optional<double> readAt;
        bool due = true;
    };

    const Workspace& processes;
    std::span<const std::string_view> terminals;
    std::filesystem::path procRoot;
    std::function<double()> uptime;
    std::map<std::int32_t, Process> known;

    bool isTerminal(std::int32_t processID) const;
};

} // namespace orvane
