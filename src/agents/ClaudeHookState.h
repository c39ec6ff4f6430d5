#pragma once

#include "agents/AgentSession.h"
#include "base/SimdjsonForward.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane {

// The state files of the Claude Code hook, one per session in "Runtime/claude" of the support
// folder: the hook writes them on every event of a turn, and the reading pass lays them over the
// sessions of the transcripts. The hook runs in the small command-line executable on every tool use,
// which links this file: it needs nothing of SQLite or ICU.
class ClaudeHookState final
{
public:
    // Largest hook event that write stores; it ignores larger input.
    static constexpr std::size_t maximumInput = 8 * 1024 * 1024;

    // The folder of the states within the support folder.
    static std::filesystem::path folder(const std::filesystem::path& support);

    // Turns one Claude Code hook event (the bytes of the hook's standard input) into the session's
    // state file. Events it does not track are ignored. Throws StoreError when the lock file cannot
    // be opened or locked, and passes JSON and file errors on. The time of writing is the system
    // clock unless one is given.
    static void write(std::string_view input, const std::filesystem::path& support,
                      std::optional<double> now = std::nullopt);

    // The session of one state file; none when it is of another version or lacks a required key.
    static std::optional<AgentSession> read(simdjson::dom::element state);
};

} // namespace orvane
