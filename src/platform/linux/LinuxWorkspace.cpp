/*
 * Builds a picture of applications from two sources: processes under the proc root and installed
 * desktop entries. A listing collects the user's processes, drops helpers that share their
 * parent's executable, and has describe match each remaining one to an entry and map its name to
 * the identifier used elsewhere. Desktop entries and boot time are loaded once, and the listing is
 * kept for a short while under a lock, which lets const methods fill these caches from several
 * threads.
 */
#include "platform/linux/LinuxWorkspace.h"

#include "base/BoundedFile.h"
#include "platform/AgentApplicationIds.h"
#include "platform/linux/EnvironmentDesktopSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

namespace orvane {
namespace {

constexpr std::uintmax_t maximumProcFile = 1024 * 1024;

// Desktop ids and executable names under which the agent hosts are installed on Linux, and the
// identifiers the rest of the code knows them by. The Codex command-line tool is also called
// "codex", so only the app's own names count for the Codex app. A constant table, not a map: a
// map would be built at the start of every process that links this file, the hook's too.
constexpr std::pair<std::string_view, std::string_view> knownHosts[] = {
    {AgentApplicationIds::codex, AgentApplicationIds::codex},
    {"codex-desktop", AgentApplicationIds::codex},
    {"Codex", AgentApplicationIds::codex},
    {AgentApplicationIds::openCode, AgentApplicationIds::openCode},
    {"opencode-desktop", AgentApplicationIds::openCode},
    {"OpenCode", AgentApplicationIds::openCode},
    {AgentApplicationIds::claudeDesktop, AgentApplicationIds::claudeDesktop},
    {"claude-desktop", AgentApplicationIds::claudeDesktop},
    {"Claude", AgentApplicationIds::claudeDesktop},
    {AgentApplicationIds::antigravity, AgentApplicationIds::antigravity},
    {"antigravity", AgentApplicationIds::antigravity},
    {"Antigravity", AgentApplicationIds::antigravity},
    {"com.mitchellh.ghostty", "com.mitchellh.ghostty"},
    {"ghostty", "com.mitchellh.ghostty"},
    {"dev.warp.Warp", "dev.warp.Warp-Stable"},
    {"warp-terminal", "dev.warp.Warp-Stable"},
};

// The identifier the rest of the code knows a host by, for a desktop id or an executable name.
std::string hostIdentifier(const std::string& identifier)
{
    // Matching is exact and case-sensitive, and the first row wins. A name without a row passes
    // through unchanged, so every application keeps some identifier.
    const auto found = std::find_if(std::begin(knownHosts), std::end(knownHosts),
                                    [&](const auto& host) { return host.first == identifier; });
    return found == std::end(knownHosts) ? identifier : std::string(found->second);
}

std::string lowercased(std::string text)
{
    // Taken as unsigned char because tolower is undefined for negative values, which bytes of
    // non-ASCII names can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

template<typename Number> std::optional<Number> number(std::string_view text)
{
    Number value {};
    // The whole text must be a number: "4312" is accepted, while "self", "12a" and an empty text
    // give nothing. This is what picks the process folders out of /proc.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

std::vector<std::string_view> words(std::string_view text)
{
    // The results are views into the given text, which must outlive them.
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while ((start = text.find_first_not_of(" \n", start)) != std::string_view::npos) {
        // The last word may have no separator after it; npos is then cut down to the text's end.
        // The text " S 1 40" gives "S", "1" and "40".
        const auto end = std::min(text.find_first_of(" \n", start), text.size());
        result.push_back(text.substr(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

LinuxWorkspace::LinuxWorkspace()
    : LinuxWorkspace(processVariable, "/proc")
{
}

LinuxWorkspace::LinuxWorkspace(Environment environment, std::filesystem::path procRoot)
    : LinuxWorkspace(environment, std::move(procRoot), std::make_shared<EnvironmentDesktopSettings>(environment))
{
}

LinuxWorkspace::LinuxWorkspace(Environment environment, std::filesystem::path procRoot,
                               std::shared_ptr<const DesktopSettings> settings)
    : environment(std::move(environment))
    , procRoot(std::move(procRoot))
    , settings(std::move(settings))
{
}

std::vector<RunningApplication> LinuxWorkspace::runningApplications() const
{
    if (!hasDisplay()) {
        return {};
    }
    // Held while /proc is walked, so callers arriving together wait for one listing instead of
    // each making their own.
    const std::scoped_lock lock(listingLock);
    // A steady clock, so setting the system time neither freezes nor expires the listing.
    const auto now = std::chrono::steady_clock::now();
    if (!listedAt || now - *listedAt >= listingLifetime) {
        listing = listApplications();
        listedAt = now;
    }
    return listing;
}

std::vector<RunningApplication> LinuxWorkspace::listApplications() const
{
    const auto boot = bootTime();
    // All processes are gathered before any parent is looked up, because the walk may reach a
    // child before its parent. The map also puts the result in order of process ID.
    std::map<std::int32_t, Process> processes;
    std::error_code error;
    for (std::filesystem::directory_iterator walk(procRoot, error), end; !error && walk != end; walk.increment(error)) {
        if (const auto processID = number<std::int32_t>(walk->path().filename().native())) {
            // A process that ends between being listed and being read gives nothing and is left
            // out.
            if (auto found = process(*processID, boot)) {
                processes.emplace(*processID, std::move(*found));
            }
        }
    }
    std::vector<RunningApplication> applications;
    for (const auto& [processID, found] : processes) {
        // Helpers of multi-process apps (renderers, zygotes) run the parent's executable: the
        // application is the topmost of them.
        const auto parent = processes.find(found.parentID);
        // If 100 and its child 101 both run /opt/app/app, only 100 is listed; a shell started by
        // 100 is listed by itself. A parent outside the map, such as another user's process, also
        // makes its child topmost.
        if (parent == processes.end() || parent->second.executable != found.executable) {
            applications.push_back(describe(found));
        }
    }
    return applications;
}

std::optional<RunningApplication> LinuxWorkspace::runningApplication(std::int32_t processID) const
{
    if (!hasDisplay()) {
        return std::nullopt;
    }
    // Reads this one process afresh, past the cached listing and without the helper rule: a
    // helper's ID gets a description too.
    const auto found = process(processID, bootTime());
    return found ? std::optional(describe(*found)) : std::nullopt;
}

std::optional<RunningApplication> LinuxWorkspace::frontmostApplication() const
{
    return std::nullopt;
}

std::optional<std::filesystem::path> LinuxWorkspace::applicationLocation(const std::string& bundleIdentifier) const
{
    // Installed entries are asked first, so an application can be located without running. Running
    // ones cover programs that have no matching entry.
    for (const auto& entry : desktopEntries()) {
        if (!entry.program.empty() && hostIdentifier(entry.id) == bundleIdentifier) {
            return entry.program.parent_path();
        }
    }
    if (const auto running = firstRunning(bundleIdentifier)) {
        return running->bundleLocation;
    }
    return std::nullopt;
}

bool LinuxWorkspace::darkAppearance() const
{
    return settings->darkAppearance();
}

bool LinuxWorkspace::hasDisplay() const
{
    // A variable that is set but empty counts as no display.
    return !environment("DISPLAY").value_or("").empty() || !environment("WAYLAND_DISPLAY").value_or("").empty();
}

const std::vector<DesktopEntry>& LinuxWorkspace::desktopEntries() const
{
    // The vector is not changed after this, so the returned reference stays valid as long as the
    // workspace and needs no lock.
    std::call_once(entriesLoaded, [this] { entries = DesktopEntry::installed(environment); });
    return entries;
}

std::optional<double> LinuxWorkspace::bootTime() const
{
    // The machine's boot time does not change while it runs: /proc/stat is read once.
    std::call_once(bootRead, [this] { boot = readBootTime(); });
    return boot;
}

std::optional<double> LinuxWorkspace::readBootTime() const
{
    const auto contents = BoundedFile::read(procRoot / "stat", maximumProcFile);
    const auto fields = words(contents.data);
    // The file is searched as one flat run of words; the value is the word after "btime", in
    // seconds since the Unix epoch.
    const auto found = std::find(fields.begin(), fields.end(), "btime");
    if (found == fields.end() || found + 1 == fields.end()) {
        return std::nullopt;
    }
    const auto seconds = number<long long>(*(found + 1));
    return seconds ? std::optional(static_cast<double>(*seconds)) : std::nullopt;
}

// A process of the current user with a readable executable; kernel threads have none.
std::optional<LinuxWorkspace::Process> LinuxWorkspace::process(std::int32_t processID, std::optional<double> boot) const
{
    const auto folder = procRoot / std::to_string(processID);
    struct stat owner
    {
    };
    // The folder belongs to the user the process runs as; the call fails if the process has ended.
    if (stat(folder.c_str(), &owner) != 0 || owner.st_uid != getuid()) {
        return std::nullopt;
    }
    std::error_code error;
    auto executable = std::filesystem::read_symlink(folder / "exe", error).native();
    if (error || executable.empty()) {
        return std::nullopt;
    }
    // An executable replaced by an update while it runs.
    if (constexpr std::string_view deleted = " (deleted)"; executable.ends_with(deleted)) {
        // Without this cut "/usr/bin/app (deleted)" would match neither its desktop entry nor the
        // executable of a helper started after the update.
        executable.resize(executable.size() - deleted.size());
    }
    // Parent 0 and no launch date stand until the stat file provides better; 0 matches no listed
    // process, so such a process counts as topmost.
    Process found {processID, 0, executable, std::nullopt};
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const auto stat = BoundedFile::read(folder / "stat", maximumProcFile);
    const auto close = stat.data.rfind(')');
    if (close != std::string::npos) {
        // The first word here is field 3, the state, so field n sits at index n - 3: the parent at
        // 1, the start time at 19.
        const auto fields = words(std::string_view(stat.data).substr(close + 1));
        // Fields 4 (parent) and 22 (start time in clock ticks after boot), counted from 1.
        if (fields.size() > 19) {
            found.parentID = number<std::int32_t>(fields[1]).value_or(0);
            const auto ticks = number<unsigned long long>(fields[19]);
            if (ticks && boot) {
                // With boot at 1000 and 100 ticks a second, a start at tick 250000 gives 1000 +
                // 2500 = 3500. Without a boot time the launch date stays empty.
                found.launchDate = *boot + static_cast<double>(*ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
            }
        }
    }
    return found;
}

RunningApplication LinuxWorkspace::describe(const Process& process) const
{
    const auto executableName = process.executable.filename().native();
    // The executable's name serves as both identifier and name until a desktop entry offers
    // something better.
    RunningApplication application {process.processID, executableName, executableName, process.launchDate,
                                    process.executable.parent_path()};
    const auto windowClass = lowercased(executableName);
    for (const auto& entry : desktopEntries()) {
        // The path settles it when the entry names the executable itself. The window class,
        // compared without case, catches programs started through a wrapper script. The first
        // matching entry wins.
        if (entry.program == process.executable
            || (!entry.windowClass.empty() && lowercased(entry.windowClass) == windowClass)) {
            application.bundleIdentifier = entry.id;
            if (!entry.name.empty()) {
                application.name = entry.name;
            }
            break;
        }
    }
    // Applied last, so that a desktop id and a bare executable name both end up as the same known
    // identifier.
    application.bundleIdentifier = hostIdentifier(application.bundleIdentifier);
    return application;
}

} // namespace orvane
