#pragma once

#include "agents/AgentSource.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The figures of a snapshot that need a pass over every usage row (the project list and the
// whole-cache counts), kept by a read-only store for as long as no other connection has written.
// SQLite's data version tells: it changes with every commit of another connection.
struct SnapshotCache
{
    struct Counts
    {
        std::int64_t events = 0;
        std::int64_t resets = 0;
    };

    std::optional<std::int64_t> dataVersion;
    std::map<AgentSource, std::vector<std::string>> projects;
    std::optional<Counts> counts;

    // Forgets everything when the cache file changed since the figures were read.
    void renew(std::int64_t version)
    {
        if (dataVersion != version) {
            dataVersion = version;
            projects.clear();
            counts.reset();
        }
    }
};

} // namespace orvane
