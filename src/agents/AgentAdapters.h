#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane {

// The incremental reader of every agent source other than Codex, and the writer of the Claude Code
// hook state that its reading pass lays over the transcripts.
class AgentAdapters final
{
public:
    // Turns one Claude Code hook event (the bytes of the hook's standard input) into the session's
    // state file in "Runtime/claude" of the support folder. Events it does not track are ignored.
    // Throws StoreError when the lock file cannot be opened or locked, and passes JSON and file
    // errors on. The time of writing is the system clock unless one is given.
    static void writeClaudeHook(std::string_view input, const std::filesystem::path& support,
                                std::optional<double> now = std::nullopt);
};

} // namespace orvane
