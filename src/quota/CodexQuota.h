#pragma once

#include "base/Environment.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane {

class Cancellation;
class Paths;
class Workspace;

// Codex's own account rate limits, asked of its command-line tool in app-server mode.
struct CodexQuota
{
    struct Window
    {
        double usedPercent = 0;
        std::optional<std::int64_t> windowDurationMins;
        std::optional<double> resetsAt;

        // None when the used percentage is outside 0 to 100 or the window has reset by then.
        std::optional<double> remaining(double at) const;

        bool operator==(const Window&) const = default;
    };

    std::optional<Window> primary;
    std::optional<Window> secondary;

    // The places a codex executable may be, in order of preference: the Codex app's bundled tool,
    // the absolute PATH entries, then the usual install folders.
    static std::vector<std::filesystem::path> candidates(const Workspace& workspace, const Paths& paths,
                                                         const Environment& environment);
    // The first candidate that is an executable file.
    static std::optional<std::filesystem::path> executable(const Workspace& workspace, const Paths& paths,
                                                           const Environment& environment);

    // Runs "codex app-server" with CODEX_HOME = root in the home folder and asks for the rate
    // limits. Blocks for up to the deadline, or until the cancellation is thrown; every failure
    // and a cancelled read are none. The child is always ended and reaped before it returns.
    static std::optional<CodexQuota> read(const std::filesystem::path& executable, const std::filesystem::path& root,
                                          const std::filesystem::path& home,
                                          std::chrono::milliseconds deadline = std::chrono::seconds(10),
                                          const Cancellation* cancellation = nullptr);
    // One reply line of the rate-limit request; the "codex" limit wins over the account's default.
    static std::optional<CodexQuota> decode(std::string_view line);

    // The window of this length (300 or 10,080 minutes), whichever of the two reports it.
    std::optional<double> remaining(std::int64_t minutes, double at) const;

    bool operator==(const CodexQuota&) const = default;
};

} // namespace orvane
