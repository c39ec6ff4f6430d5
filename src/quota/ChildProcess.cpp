/*
 * Runs a helper program with pipes on its standard input and output and ends it together with its
 * process group. `launch()` prepares the pipes, signals and group and hands the parent's two pipe
 * ends to the object, which from then on owns the child. `write()` sends a whole text, while
 * `read()` waits for one piece of output, a timeout or a cancellation, and leaves it to the caller
 * to call again. The destructor closes the pipes first and then stops and reaps the child, so it
 * can block for a short while.
 */
#include "quota/ChildProcess.h"

#include "base/Cancellation.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

namespace orvane {
namespace {

constexpr std::size_t readChunk = 65536;
constexpr auto terminationGrace = std::chrono::milliseconds(250);
constexpr auto reapInterval = std::chrono::milliseconds(5);

struct Pipe
{
    // Close-on-exec keeps both ends out of other programs this process starts. The child still
    // gets its two, because the duplicates made for standard input and output do not carry the
    // flag.
    Pipe()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            readEnd.reset(ends[0]);
            writeEnd.reset(ends[1]);
        }
    }

    bool ok() const { return readEnd.valid(); }

    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

// Builds the null-terminated array that `posix_spawn` expects. The pointers borrow from `texts`,
// which must stay alive and unchanged until the call is over.
std::vector<char*> pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (const auto& text : texts) {
        result.push_back(const_cast<char*>(text.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

// Reaps the child if it has ended. `waitpid` gives 0 only while the child still runs; an error,
// such as a child already reaped, counts as gone so that the waiting loop ends.
bool exited(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, WNOHANG) != 0;
}

// The group gets the terminate request first, so that a wrapper can pass it on and a server end
// cleanly; what still runs after the grace is killed, the rest of the group too once the child is
// gone (a group's id is not given to a new process while any member lives). A child that has left
// its group is signalled on its own. Quitting waits for this, so the grace is short.
void endGroup(pid_t child)
{
    // Asked before the first wait, because a reaped child no longer has a group to look up.
    const bool ownGroup = getpgid(child) == child;
    const auto signal = [&](int number) { ownGroup ? killpg(child, number) : kill(child, number); };
    signal(SIGTERM);
    bool gone = exited(child);
    const auto giveUp = std::chrono::steady_clock::now() + terminationGrace;
    while (!gone && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(reapInterval);
        gone = exited(child);
    }
    // Once the child is reaped its process id may be given to another process, so a child outside
    // its own group is killed only if it has not been reaped yet.
    if (ownGroup || !gone) {
        signal(SIGKILL);
    }
    int status = 0;
    // Reaps a child that outlived the grace, so that no zombie stays behind; a wait broken off by
    // a signal is repeated.
    while (!gone && waitpid(child, &status, 0) < 0 && errno == EINTR) { }
}

// Linux has no per-descriptor switch against SIGPIPE, so the signal is blocked for this thread
// while writing, and one raised by the write is taken back before unblocking.
class PipeSignalBlock
{
public:
    PipeSignalBlock()
    {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        sigset_t pending;
        sigpending(&pending);
        // Looked up after blocking, since a signal stays pending only while it is blocked. One
        // that was there before the write is not ours to take back.
        alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalBlock() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

    // Has to run before the destructor restores the old mask; a SIGPIPE still pending then would
    // be delivered, which by default ends the process.
    void discardRaised()
    {
        if (alreadyPending) {
            return;
        }
        // A zero timeout makes the wait a mere poll that returns at once when nothing is pending.
        const timespec immediately {};
        while (sigtimedwait(&pipeSignal, nullptr, &immediately) < 0 && errno == EINTR) { }
    }

private:
    sigset_t pipeSignal;
    sigset_t previous;
    bool alreadyPending = false;
};

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::launch(const std::filesystem::path& executable,
                                                   const std::vector<std::string>& arguments,
                                                   const std::filesystem::path& workingFolder,
                                                   const std::vector<std::string>& environment,
                                                   const Cancellation* cancellation)
{
    Pipe toChild;
    Pipe fromChild;
    if (!toChild.ok() || !fromChild.ok()) {
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild.readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild.writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The program is started after these actions, so a relative executable path is resolved from
    // the working folder.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    // The child starts with no blocked signals and the default SIGPIPE, whatever this thread has.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 makes the child the leader of a new group that bears its own process id, which is
    // the condition `endGroup()` tests before signalling the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Without its flag here, an attribute set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> argumentTexts {executable.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    auto argumentVector = pointers(argumentTexts);
    // This list is the child's entire environment; nothing is inherited from this process.
    auto environmentVector = pointers(environment);
    pid_t child = 0;
    // Errors come back as the return value, not through `errno`.
    const int failed = posix_spawn(&child, executable.c_str(), &actions, &attributes, argumentVector.data(),
                                   environmentVector.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(child, std::move(toChild.writeEnd), std::move(fromChild.readEnd), cancellation));
}

// Takes over the child and both descriptors. `cancellation` is borrowed: it may be null, and
// otherwise must outlive this object.
ChildProcess::ChildProcess(pid_t child, FileDescriptor input, FileDescriptor output, const Cancellation* cancellation)
    : child(child)
    , input(std::move(input))
    , output(std::move(output))
    , cancellation(cancellation)
{
}

ChildProcess::~ChildProcess()
{
    // Closing the pipes first gives a child that waits for input its end of file, so it may quit
    // by itself before the signals arrive.
    input.reset();
    output.reset();
    endGroup(child);
}

// Repeats until the text is gone, since a pipe may take just a part: if 65536 of 100000 bytes fit,
// 34464 are left for the next round. After a false result, part of the text may already have been
// sent.
bool ChildProcess::write(std::string_view data)
{
    PipeSignalBlock block;
    while (!data.empty()) {
        const ssize_t written = ::write(input.get(), data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                block.discardRaised();
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

ChildProcess::ReadStatus ChildProcess::read(std::string& buffer, int timeoutMilliseconds)
{
    // `poll` ignores a negative descriptor, so without a cancellation the second entry never
    // fires.
    pollfd waiting[2] = {{output.get(), POLLIN, 0}, {cancellation ? cancellation->descriptor() : -1, POLLIN, 0}};
    const int ready = poll(waiting, 2, timeoutMilliseconds);
    if (ready < 0) {
        // Not retried here, because starting over with the full timeout would lengthen the
        // caller's wait.
        return errno == EINTR ? ReadStatus::interrupted : ReadStatus::failed;
    }
    if (ready == 0) {
        return ReadStatus::timedOut;
    }
    // Tested before the output, so a cancellation wins even when data is ready as well.
    if (waiting[1].revents != 0) {
        return ReadStatus::cancelled;
    }
    if ((waiting[0].revents & POLLIN) == 0) {
        return ReadStatus::failed;
    }
    char chunk[readChunk];
    ssize_t got = 0;
    // Takes at most one chunk. A message can therefore arrive in pieces, which is why the bytes
    // are appended to `buffer` and not put in its place.
    while ((got = ::read(output.get(), chunk, sizeof chunk)) < 0 && errno == EINTR) { }
    if (got < 0) {
        return ReadStatus::failed;
    }
    if (got == 0) {
        return ReadStatus::closed;
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
    return ReadStatus::data;
}

} // namespace orvane
