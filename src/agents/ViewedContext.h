#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// What the user is viewing in a host: the thread, its project and, when the host shows it,
// whether it runs. A project context has an empty thread id and an Antigravity project key in cwd.
struct ViewedContext
{
    std::string threadID;
    std::string title;
    std::string cwd;
    std::string projectName;
    std::optional<std::vector<std::string>> projectThreads;
    std::optional<bool> running;
    std::optional<double> runningStartedAt;
    std::optional<double> processLaunchedAt;

    bool operator==(const ViewedContext&) const = default;
};

} // namespace orvane
