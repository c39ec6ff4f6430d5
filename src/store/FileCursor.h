#pragma once

#include "agents/TokenUsage.h"
#include "text/Placeholders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// How far one Codex log file was read, and the state carried from line to line.
struct FileCursor
{
    std::uint64_t offset = 0;
    std::string identity;
    std::string project {unassignedProject};
    std::string model {unrecordedModel};
    std::string session;
    std::string turn;
    std::optional<TokenUsage> previous;
    std::optional<double> generationStart;
    std::optional<double> generationEnd;
    std::optional<bool> running;
    std::optional<double> turnStartedAt;
    std::optional<double> updatedAt;
    std::optional<double> lastSpeed;
    std::optional<double> lastSpeedAt;
    std::optional<double> historySpeed;
    std::optional<double> historySpeedAt;
    std::optional<bool> threadUsageIndexed;

    // JSON with the field names as members, in field order, absent optionals left out.
    std::string encoded() const;
    // Throws JsonError when the text is not JSON or lacks one of the six required members.
    static FileCursor decoded(std::string_view json);

    bool operator==(const FileCursor&) const = default;
};

} // namespace orvane
