/*
 * Finds this process's children by reading the parent's number from each process's stat file in
 * /proc, and polls that list until it is empty. It only looks and never reaps, so a zombie counts
 * until other code waits for it.
 */
#include "support/ChildProcesses.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace orvane::testing {

std::vector<pid_t> childProcesses()
{
    std::vector<pid_t> result;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        // The command name in parentheses may hold blanks; the state and parent follow its end.
        if (!std::getline(stat, text) || text.rfind(')') == std::string::npos) {
            continue;
        }
        char state = 0;
        int parent = 0;
        // The last ")" is sought because a name may hold one too: "12 (a) b) S 7" gives state S
        // and parent 7.
        if (std::sscanf(text.c_str() + text.rfind(')') + 1, " %c %d", &state, &parent) == 2 && parent == getpid()) {
            result.push_back(std::stoi(entry.path().filename().string()));
        }
    }
    return result;
}

bool noChildLeft()
{
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (!childProcesses().empty()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

} // namespace orvane::testing
