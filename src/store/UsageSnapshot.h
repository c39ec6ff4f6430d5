#pragma once

#include "agents/ModelTotal.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// What the panel, the menu and the snapshot command show for one source, one project or viewed
// thread and one day. Times are seconds since 1970; token counts are input + output unless named.
// The event and reset counts cover the whole cache; every other total is limited to the source.
struct UsageSnapshot
{
    std::optional<double> dayStart;
    std::string project;
    // Most recently used first.
    std::vector<std::string> projects;
    // Antigravity project key to name.
    std::map<std::string, std::string> projectLabels;
    std::int64_t projectTokens = 0;
    std::optional<std::int64_t> threadTokens;
    std::int64_t todayTokens = 0;
    std::int64_t todayInput = 0;
    std::int64_t todayOutput = 0;
    std::int64_t todayCached = 0;
    // Largest first.
    std::vector<ModelTotal> models;
    std::string latestModel = "—";
    std::optional<double> speed;
    std::optional<double> speedTime;
    std::optional<double> latestTime;
    std::int64_t events = 0;
    std::size_t files = 0;
    std::int64_t resets = 0;
    std::string threadID;
    std::string threadTitle;
    std::string projectName;
    bool isRunning = false;
    std::optional<double> historySpeed;
    std::optional<double> historySpeedTime;
    std::optional<double> todayPeak;
    bool runtimeKnown = true;

    bool operator==(const UsageSnapshot&) const = default;
};

} // namespace orvane
