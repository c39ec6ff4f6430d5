#pragma once

#include "agents/AgentSession.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace orvane {

// One read-only snapshot of OpenCode's own database: its sessions and, per session, its assistant
// messages in the dictionary shapes of an OpenCode export, ready for the OpenCode record parser.
class OpenCodeDatabase
{
public:
    struct Session
    {
        // Source opencode; updated is the database's time_updated in seconds.
        AgentSession session;
        // {"id","directory","title"}
        nlohmann::json info;
        // Each {"id","role":"assistant","modelID","tokens":{...},"time":{"created"[,"completed"]}},
        // oldest first. The reading pass parses each one on its own.
        std::vector<nlohmann::json> messages;
    };

    // "opencode/opencode.db" in the data home ($XDG_DATA_HOME), where OpenCode keeps it on Linux.
    static std::filesystem::path defaultLocation(const std::filesystem::path& dataHome);

    // Sessions in the order of their ids. No file at the path gives nothing; every other failure
    // throws StoreError with the text the reading pass shows. The database is never written: the
    // read runs in one deferred transaction that is always rolled back, and the file always closed.
    static std::vector<Session> read(const std::filesystem::path& database);
};

} // namespace orvane
