#pragma once

#include "agents/ViewedContext.h"
#include "base/FileTail.h"
#include "platform/Paths.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Tells which local Claude Code session the user has focused in the Claude desktop app, from the
// focus lines of the app's main logs, and describes it from the app's session catalog. Confined to
// one serial queue; never throws.
class ClaudeDesktopTracker final
{
public:
    // The paths must outlive the tracker. No file is touched here.
    explicit ClaudeDesktopTracker(const Paths& paths);

    // Reads the focus lines that the app process wrote since the last call and returns the focused
    // session's context; none when no session is focused, the app shows several windows, or the
    // catalog does not hold the session. The log state is brought up to date in every case.
    std::optional<ViewedContext> update(std::int32_t processID, std::optional<double> launchedAt,
                                        bool singleWindow = true);

    // Lines are taken from the last this many bytes of a log, and at most this many per call.
    static constexpr std::uint64_t window = 2 * 1024 * 1024;

private:
    const Paths& paths;
    std::int32_t processID = 0;
    FileTail tail;
    std::map<std::string, FileTail::Mark> offsets;
    std::optional<std::string> focusedID;
    std::string lastTimestamp;

    void read(const std::filesystem::path& file, std::optional<double> launchedAt);
    void apply(std::string_view line, std::optional<double> launchedAt);
};

} // namespace orvane
