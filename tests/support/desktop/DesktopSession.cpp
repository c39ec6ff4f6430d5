/*
 * Builds a private X desktop for a test and runs programs in it. The constructor makes the
 * folders, fixes the environment for the children, then brings up the window manager and, when
 * asked for, the compositor and the tray. start() and run() both go through spawn(), but start()
 * records the process in `children` for the destructor to end, while run() reaps its own.
 * Readiness is read from the X server through rootAsks() and polled with waitFor().
 */
#include "support/desktop/DesktopSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace orvane::testing {
namespace {

// One short-lived connection per question: the session's own programs must not wait on ours.
bool rootAsks(const std::string& display, const std::function<bool(xcb_connection_t*, xcb_window_t)>& question)
{
    // An unreachable display counts as "no", so a caller that polls simply asks again.
    xcb_connection_t* xcb = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(xcb) != 0) {
        xcb_disconnect(xcb);
        return false;
    }
    const bool answer = question(xcb, xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root);
    xcb_disconnect(xcb);
    return answer;
}

xcb_atom_t atom(xcb_connection_t* xcb, const std::string& name)
{
    auto* reply = xcb_intern_atom_reply(
        xcb, xcb_intern_atom(xcb, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

} // namespace

DesktopSession::DesktopSession()
    : DesktopSession(Options {})
{
}

DesktopSession::DesktopSession(Options options)
    : homeFolder(folder / "home")
{
    for (const char* sub : {"home", "home/.config", "home/.local/share", "home/.cache", "runtime"}) {
        std::filesystem::create_directories(folder / sub);
    }
    // The XDG rules want the runtime folder open to its owner alone.
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    // This is the whole environment of a child: spawn() passes nothing else on, so a variable that
    // a program needs has to be added here.
    variables = {"DISPLAY=" + display(),
                 "HOME=" + homeFolder.native(),
                 "XDG_CONFIG_HOME=" + (homeFolder / ".config").native(),
                 "XDG_DATA_HOME=" + (homeFolder / ".local/share").native(),
                 "XDG_CACHE_HOME=" + (homeFolder / ".cache").native(),
                 "XDG_RUNTIME_DIR=" + (folder / "runtime").native(),
                 "DBUS_SESSION_BUS_ADDRESS=disabled:",
                 "PATH=" + std::string(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin"),
                 "LANG=C.UTF-8"};
    // Openbox names itself on the root before it manages windows; a window mapped in between is
    // lost. It runs its start-up command only once it is ready.
    const auto ready = folder / "openbox-ready";
    if (!startUntil(
            {"openbox", "--sm-disable", "--startup", "touch " + ready.native()},
            [&] { return std::filesystem::exists(ready) && windowManagerRuns(); }, 10)) {
        throw std::runtime_error("openbox did not start");
    }
    if (options.compositor) {
        const auto config = folder.write("picom.conf", "shadow = false;\nfading = false;\n");
        if (!startUntil(
                {"picom", "--backend", "xrender", "--config", config.native()}, [this] { return compositorRuns(); },
                10)) {
            throw std::runtime_error("picom did not start");
        }
    }
    if (options.tray) {
        // Nothing waits for the tray, so a test that depends on it has to poll for it.
        start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    }
}

// A server that has just announced its display can still refuse a client while other servers start
// (seen with twenty desktops starting at once): a program that ended before it was ready is started
// again.
bool DesktopSession::startUntil(const std::vector<std::string>& arguments, const std::function<bool()>& ready,
                                double seconds)
{
    pid_t child = start(arguments);
    return waitFor(
        [&] {
            if (ready()) {
                return true;
            }
            // WNOHANG only looks without blocking. The id must be positive, since waitpid(-1)
            // would reap any child of the test process. The ended program leaves `children` before
            // its replacement joins, so the destructor does not signal an id that was already
            // reaped here.
            if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) {
                std::erase(children, child);
                child = start(arguments);
            }
            return false;
        },
        seconds);
}

DesktopSession::~DesktopSession()
{
    // Programs end in the reverse order of their start, which signals the window manager last. All
    // are signalled before the first wait, so they shut down side by side. The X server is a
    // member and outlives this body.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        kill(*child, SIGTERM);
    }
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        waitpid(*child, nullptr, 0);
    }
}

pid_t DesktopSession::start(const std::vector<std::string>& arguments)
{
    const pid_t child = spawn(arguments, -1);
    // A failed spawn must not be recorded: kill(-1) in the destructor would signal every process
    // this user may signal.
    if (child > 0) {
        children.push_back(child);
    }
    return child;
}

DesktopSession::Outcome DesktopSession::run(const std::vector<std::string>& arguments) const
{
    int pipe[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy that
    // spawn() makes on descriptor 1 does not inherit the flag and stays open.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t child = spawn(arguments, pipe[1]);
    // While the parent held a write end, the read loop below would never end. Reading comes before
    // waitpid, because a program with much output would otherwise block on a full pipe.
    close(pipe[1]);
    Outcome outcome;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(pipe[0], buffer, sizeof buffer)) > 0;) {
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe[0]);
    int status = 0;
    // The status stays -1 when the program could not be started or was ended by a signal.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    }
    return outcome;
}

void DesktopSession::enter() const
{
    for (const auto& variable : variables) {
        // Only the first '=' separates, so a value may contain more of them. The final 1 replaces
        // a variable that is already set.
        const auto equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
}

bool DesktopSession::waitFor(const std::function<bool()>& condition, double seconds)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is asked before the clock, so it is tried at least once even with zero
    // seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool DesktopSession::windowManagerRuns() const
{
    return rootAsks(display(), [](xcb_connection_t* xcb, xcb_window_t root) {
        const xcb_atom_t check = atom(xcb, "_NET_SUPPORTING_WM_CHECK");
        auto* reply
            = xcb_get_property_reply(xcb, xcb_get_property(xcb, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // The property holds one 32-bit window id, hence 4 bytes; a missing property has length 0.
        const bool named = reply != nullptr && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        return named;
    });
}

bool DesktopSession::compositorRuns() const
{
    return rootAsks(display(), [](xcb_connection_t* xcb, xcb_window_t) {
        // The selection's name ends in the screen number, and the session's server is started with
        // screen 0.
        auto* reply
            = xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, atom(xcb, "_NET_WM_CM_S0")), nullptr);
        const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return owned;
    });
}

pid_t DesktopSession::spawn(const std::vector<std::string>& arguments, int output) const
{
    // posix_spawnp takes pointers to non-const characters, so the strings are copied. The pointers
    // lead into these copies, which must stay unchanged until the call is done.
    std::vector<std::string> owned = arguments;
    std::vector<char*> argv;
    for (auto& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environmentCopy = variables;
    std::vector<char*> envp;
    for (auto& variable : environmentCopy) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

} // namespace orvane::testing
