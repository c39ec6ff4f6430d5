#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// One running desktop application as the workspace knows it.
struct RunningApplication
{
    std::int32_t processID = 0;
    std::string bundleIdentifier;
    std::string name;
    std::optional<double> launchDate;
    // The folder that holds the application's executable; empty when unknown.
    std::filesystem::path bundleLocation;

    bool operator==(const RunningApplication&) const = default;
};

} // namespace orvane
