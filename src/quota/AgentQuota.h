#pragma once

#include "agents/AgentSource.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class Paths;

// One agent's rate limits as last captured from its own payload (Claude Code, Antigravity) or from
// the Claude desktop app's plan-usage history.
struct AgentQuota
{
    struct Window
    {
        // The part still available: 0 used up, 1 untouched.
        double fraction = 0;
        std::optional<double> resetsAt;

        // No window unless the fraction is a number from 0 to 1.
        static std::optional<Window> checked(std::optional<double> fraction, std::optional<double> resetsAt);

        bool operator==(const Window&) const = default;
    };

    double observedAt = 0;
    std::optional<Window> fiveHours;
    std::optional<Window> weekly;
    // "Claude/GPT" or "Gemini": Antigravity keeps separate limits per model family.
    std::optional<std::string> group;

    // Turns a payload into a quota and replaces the source's quota file in the folder. Throws the
    // parse error of invalid JSON and the file errors; other shapes of payload store nothing or a
    // quota without windows.
    static void capture(AgentSource source, std::string_view data, const std::filesystem::path& directory, double now);
    static std::filesystem::path defaultDirectory(const Paths& paths);
    static std::filesystem::path file(AgentSource source, const std::filesystem::path& directory);

    // The stored quota; for Claude the desktop app's newest sample when that is newer. Never throws.
    static std::optional<AgentQuota> read(AgentSource source, const Paths& paths);

    // 300 minutes selects the five-hour window, anything else the weekly one. None when the
    // observation is older than 30 minutes or from the future, or the window has reset since.
    std::optional<double> remaining(int minutes, double now) const;

    bool operator==(const AgentQuota&) const = default;

private:
    // The quota file's content: the field names as keys, absent values left out.
    std::string encoded() const;
    static std::optional<AgentQuota> decoded(std::string_view text);
    static std::optional<AgentQuota> readStored(const std::filesystem::path& file);
    static std::optional<AgentQuota> readClaudeDesktop(const Paths& paths);
};

} // namespace orvane
