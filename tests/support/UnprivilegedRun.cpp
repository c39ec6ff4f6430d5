/*
 * Runs a test body in a forked child and sends its string back through a pipe. When the caller is
 * root, the parent first hands the tree over and the child gives up root before the body runs. The
 * parent reads until the pipe ends and only then reaps the child, so a long result cannot block
 * it.
 */
#include "support/UnprivilegedRun.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace orvane::testing {
namespace {

constexpr uid_t nobody = 65534;

void handOver(const std::filesystem::path& tree)
{
    // lchown changes a symbolic link itself, so a link in the tree does not hand over its target
    // elsewhere.
    if (lchown(tree.c_str(), nobody, nobody) != 0) {
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        if (lchown(entry.path().c_str(), nobody, nobody) != 0) {
            return;
        }
    }
}

bool dropPrivileges()
{
    // The order matters: the groups and the group id can only be changed while still root, so
    // setuid comes after them.
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0 && geteuid() == nobody;
}

void writeAll(int descriptor, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = write(descriptor, text.data() + done, text.size() - done);
        if (wrote <= 0) {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

} // namespace

std::string runUnprivileged(const std::filesystem::path& tree, const std::function<std::string()>& body)
{
    const bool root = geteuid() == 0;
    if (root) {
        handOver(tree);
    }
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string result;
        if (root && !dropPrivileges()) {
            result = "the privileges could not be dropped";
        } else {
            try {
                result = body();
            } catch (const std::exception& error) {
                result = std::string("failed: ") + error.what();
            }
        }
        writeAll(channel[1], result);
        // Without the parent's exit handlers: the test process goes on in the parent.
        _exit(0);
    }
    // The parent's own write end has to go first, or read() would never see the end of the pipe.
    close(channel[1]);
    std::string result;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    // After a failed fork the read loop ends at once, and the negative id is caught here before
    // waitpid could take it for "any child".
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return "the child did not end";
    }
    return result;
}

} // namespace orvane::testing
