#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace orvane::testing {

XvfbServer::XvfbServer(int width, int height)
{
    int pipe[2] = {-1, -1};
    if (::pipe(pipe) != 0) {
        throw std::runtime_error("cannot make a pipe for Xvfb");
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string descriptor = std::to_string(pipe[1]);
    std::vector<std::string> arguments {"Xvfb",      "-displayfd", descriptor, "-screen",    "0",    screen,
                                        "-nolisten", "tcp",        "-noreset", "+extension", "RANDR"};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&process, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    if (spawned != 0) {
        close(pipe[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    // Xvfb writes the display number and a line break once it accepts connections.
    std::string number;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (number.empty() || number.back() != '\n') {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd watch {pipe[0], POLLIN, 0};
        char byte = 0;
        if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0 || read(pipe[0], &byte, 1) != 1) {
            close(pipe[0]);
            kill(process, SIGKILL);
            waitpid(process, nullptr, 0);
            throw std::runtime_error("Xvfb named no display");
        }
        number.push_back(byte);
    }
    close(pipe[0]);
    number.pop_back();
    name = ":" + number;
}

XvfbServer::~XvfbServer()
{
    kill(process, SIGTERM);
    waitpid(process, nullptr, 0);
}

} // namespace orvane::testing
