/*
 * Starts a program with its standard output on a pipe and hands that output out line by line
 * within a time limit. Bytes read past a line's end wait in a buffer for the next readLine(). The
 * destructor ends the program and reaps it, so no zombie is left.
 */
#include "support/SpawnedProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace orvane::testing {
namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& variables)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view current(*entry);
        // The name keeps its "=", so a new "HOME=/x" replaces HOME but not a variable called HO.
        const auto name = current.substr(0, current.find('=') + 1);
        bool replaced = false;
        for (const auto& variable : variables) {
            replaced = replaced || variable.starts_with(name);
        }
        if (!replaced) {
            result.emplace_back(current);
        }
    }
    result.insert(result.end(), variables.begin(), variables.end());
    return result;
}

// The pointers lead into the given texts, which must outlive them unchanged; the closing null
// marks the list's end for the spawn.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& variables)
{
    int pipeEnds[2];
    // Close-on-exec keeps the pipe's own ends out of the child; the copy made on standard output
    // does not inherit the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    output.reset(pipeEnds[0]);
    FileDescriptor writeEnd(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    auto argumentTexts = arguments;
    auto environmentTexts = environmentWith(variables);
    auto argv = pointers(argumentTexts);
    auto envp = pointers(environmentTexts);
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this end stayed open, reading would never see the end of the output, even after the
    // program had gone.
    writeEnd.reset();
    if (failed != 0) {
        // posix_spawnp() returns its error number instead of setting errno.
        throw std::runtime_error("cannot start " + arguments.front() + ": " + std::strerror(failed));
    }
}

SpawnedProgram::~SpawnedProgram()
{
    // A stopped program would not act on SIGTERM until continued.
    kill(child, SIGCONT);
    kill(child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Zero means the child is still running. After five seconds SIGKILL ends it, and the blocking
    // wait reaps it.
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<std::string> SpawnedProgram::readLine(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // A line already buffered is returned at once, even with a limit of 0.
        if (const auto end = buffered.find('\n'); end != std::string::npos) {
            auto line = buffered.substr(0, end);
            buffered.erase(0, end + 1);
            return line;
        }
        // Worked out anew each round, so output that trickles in cannot stretch the limit.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable {output.get(), POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char chunk[256];
        const auto count = read(output.get(), chunk, sizeof chunk);
        // At the end of the output, a last line without a newline stays in the buffer and is not
        // returned.
        if (count <= 0) {
            return std::nullopt;
        }
        buffered.append(chunk, static_cast<std::size_t>(count));
    }
}

} // namespace orvane::testing
