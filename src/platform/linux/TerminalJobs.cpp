#include "platform/linux/TerminalJobs.h"

#include "base/BoundedFile.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace orvane {
namespace {

constexpr std::uintmax_t maximumStat = 4096;
constexpr std::uintmax_t maximumCommandLine = 64 * 1024;
constexpr std::uintmax_t maximumChildren = 64 * 1024;

// What a process's stat tells of its terminal.
struct TerminalOf
{
    // The controlling terminal's device number; 0 for none.
    long long device = 0;
    // The terminal's foreground process group; -1 for none.
    long long foregroundGroup = -1;
};

// The fields after the command name, which may hold spaces and parentheses, so they start after the
// last ')': state, parent, group, session, terminal, foreground group.
std::optional<TerminalOf> terminalOf(const std::filesystem::path& processFolder)
{
    const auto stat = BoundedFile::read(processFolder / "stat", maximumStat);
    const auto close = stat.data.rfind(')');
    if (!stat.ok() || close == std::string::npos) {
        return std::nullopt;
    }
    std::vector<long long> numbers;
    const char* at = stat.data.data() + close + 1;
    const char* const end = stat.data.data() + stat.data.size();
    // Past the state letter.
    at = std::find_if(at, end, [](char c) { return c != ' '; });
    at = std::find(at, end, ' ');
    while (numbers.size() < 5 && at != end) {
        at = std::find_if(at, end, [](char c) { return c != ' '; });
        long long value = 0;
        const auto parsed = std::from_chars(at, end, value);
        if (parsed.ec != std::errc()) {
            return std::nullopt;
        }
        numbers.push_back(value);
        at = parsed.ptr;
    }
    if (numbers.size() < 5) {
        return std::nullopt;
    }
    return TerminalOf {numbers[3], numbers[4]};
}

std::vector<std::int32_t> children(const std::filesystem::path& processFolder)
{
    std::vector<std::int32_t> result;
    std::error_code error;
    // A child is listed under the thread that started it.
    for (std::filesystem::directory_iterator task(processFolder / "task", error), end; !error && task != end;
         task.increment(error)) {
        const auto listed = BoundedFile::read(task->path() / "children", maximumChildren);
        const char* at = listed.data.data();
        const char* const stop = at + listed.data.size();
        while (at != stop) {
            std::int32_t child = 0;
            const auto parsed = std::from_chars(at, stop, child);
            if (parsed.ec == std::errc()) {
                result.push_back(child);
                at = parsed.ptr;
            } else {
                ++at;
            }
        }
    }
    return result;
}

std::string baseName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool isInterpreter(std::string_view name)
{
    if (name == "node" || name == "nodejs" || name == "bun" || name == "deno") {
        return true;
    }
    // python, python3, python3.11
    return name.starts_with("python")
        && std::all_of(name.begin() + 6, name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The name a job is known by: its executable's, or for an interpreter the script's it runs.
std::optional<std::string> jobName(const std::filesystem::path& processFolder)
{
    const auto commandLine = BoundedFile::read(processFolder / "cmdline", maximumCommandLine);
    if (!commandLine.ok() || commandLine.data.empty()) {
        return std::nullopt;
    }
    std::vector<std::string_view> arguments;
    for (std::string_view rest = commandLine.data; !rest.empty();) {
        const auto nul = std::min(rest.find('\0'), rest.size());
        arguments.push_back(rest.substr(0, nul));
        rest.remove_prefix(std::min(nul + 1, rest.size()));
    }
    // The name it was started under, as the user typed it: an installed agent's executable is often
    // a link to a file named by its version. A login shell's name starts with '-'.
    std::string name = baseName(arguments.front());
    name.erase(0, name.find_first_not_of('-'));
    std::error_code error;
    const std::string executable = baseName(std::filesystem::read_symlink(processFolder / "exe", error).native());
    if (!isInterpreter(name) && !isInterpreter(executable)) {
        return name.empty() ? std::nullopt : std::optional(name);
    }
    const bool runsSubcommand = name == "bun" || name == "deno" || executable == "bun" || executable == "deno";
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (argument.empty() || argument.starts_with('-') || (runsSubcommand && argument == "run")) {
            continue;
        }
        return baseName(argument);
    }
    return name.empty() ? std::nullopt : std::optional(name);
}

} // namespace

TerminalJobs::TerminalJobs(const Workspace& processes, std::span<const std::string_view> terminals,
                           std::filesystem::path procRoot, std::function<double()> uptime)
    : processes(processes)
    , terminals(terminals)
    , procRoot(std::move(procRoot))
    , uptime(std::move(uptime))
{
}

void TerminalJobs::changed(std::int32_t processID)
{
    Process& process = known[processID];
    // A process found to be no terminal has no job to read again.
    process.due = !process.firstSeen || process.terminal;
}

void TerminalJobs::changedAll()
{
    for (auto& [processID, process] : known) {
        process.due = !process.firstSeen || process.terminal;
    }
}

bool TerminalJobs::pending() const
{
    return std::any_of(known.begin(), known.end(), [](const auto& item) { return item.second.due; });
}

std::set<std::int32_t> TerminalJobs::update()
{
    std::set<std::int32_t> renamed;
    const double now = uptime();
    for (auto& [processID, process] : known) {
        // A new terminal starts its job through a shell or two, and the job titles the window at
        // once: during its first second every change is read.
        const bool held = process.readAt && now - *process.readAt < readInterval
            && now - process.firstSeen.value_or(now) >= readInterval;
        if (!process.due || held) {
            continue;
        }
        process.due = false;
        process.readAt = now;
        if (!process.firstSeen) {
            process.firstSeen = now;
            process.terminal = isTerminal(processID);
        }
        auto job = process.terminal ? foregroundJob(procRoot, processID) : std::nullopt;
        if (job != process.job) {
            process.job = std::move(job);
            renamed.insert(processID);
        }
    }
    return renamed;
}

std::optional<std::string> TerminalJobs::job(std::int32_t processID) const
{
    const auto found = known.find(processID);
    return found == known.end() ? std::nullopt : found->second.job;
}

void TerminalJobs::retain(const std::set<std::int32_t>& processIDs)
{
    std::erase_if(known, [&](const auto& item) { return !processIDs.contains(item.first); });
}

bool TerminalJobs::isTerminal(std::int32_t processID) const
{
    const auto application = processes.runningApplication(processID);
    return application
        && std::find(terminals.begin(), terminals.end(), application->bundleIdentifier) != terminals.end();
}

std::string TerminalJobs::titled(const std::string& title, const std::optional<std::string>& job)
{
    if (!job) {
        return title;
    }
    return title.empty() ? *job : title + " — " + *job;
}

std::optional<std::string> TerminalJobs::foregroundJob(const std::filesystem::path& procRoot, std::int32_t terminal)
{
    const auto folder = procRoot / std::to_string(terminal);
    std::map<long long, long long> groupOfTerminal;
    for (const std::int32_t child : children(folder)) {
        // A child gone since the listing holds no terminal any more.
        const auto found = terminalOf(procRoot / std::to_string(child));
        if (found && found->device != 0) {
            groupOfTerminal.emplace(found->device, found->foregroundGroup);
        }
    }
    std::optional<std::string> job;
    for (const auto& [device, group] : groupOfTerminal) {
        if (group <= 0) {
            return std::nullopt;
        }
        auto name = jobName(procRoot / std::to_string(group));
        if (!name || (job && *job != *name)) {
            return std::nullopt;
        }
        job = std::move(name);
    }
    return job;
}

} // namespace orvane
