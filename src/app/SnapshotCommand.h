#pragma once

#include "app/Invocation.h"
#include "store/UsageSnapshot.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orvane {

// "--snapshot": brings the cache up to date from the Codex logs and prints one Codex usage
// snapshot as JSON.
class SnapshotCommand
{
public:
    static void run(const Invocation& invocation, const std::filesystem::path& codexHome,
                    const std::filesystem::path& database);

    // The nineteen members the command prints.
    static nlohmann::json document(const UsageSnapshot& snapshot, const std::vector<std::string>& warnings);
};

} // namespace orvane
