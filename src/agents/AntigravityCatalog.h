#pragma once

#include "agents/AgentSession.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace orvane {

// Antigravity's conversations as its catalog database lists them, with the project labels of its
// project files. Everything is read without following symbolic links.
struct AntigravityCatalog
{
    // Lowercased conversation id → session of source antigravity.
    std::map<std::string, AgentSession> sessions;
    // Project key ("antigravity-project:" + lowercased project id, or a lone workspace folder) → label.
    std::map<std::string, std::string> projects;

    // Never fails: unreadable project files, rows and databases are left out.
    static AntigravityCatalog read(const std::filesystem::path& home, const std::filesystem::path& database);

    // The one folder that the workspace URIs (a JSON array of texts, else one URI a line) name as
    // file URLs; empty when they name none or several.
    static std::string workspacePath(std::string_view uris);

    bool operator==(const AntigravityCatalog&) const = default;

private:
    void readProjectFiles(const std::filesystem::path& home);
    void readConversations(const std::filesystem::path& database);
    void addConversation(const std::string& id, const std::string& title, const std::string& projectID,
                         const std::string& workspaceURIs, double updated);
};

} // namespace orvane
