#include "agents/AgentSession.h"

#include <filesystem>

namespace orvane {

std::string AgentSession::projectName() const
{
    if (projectLabel) {
        return *projectLabel;
    }
    if (project.empty()) {
        return {};
    }
    std::filesystem::path path(project);
    while (!path.empty() && path.filename().empty() && path.has_relative_path()) {
        path = path.parent_path(); // "/a/b/" names b, as a file path would
    }
    // The root folder's own name is "/", as a file path names it; its filename() is empty.
    return path.has_filename() ? path.filename().string() : path.root_directory().string();
}

std::string AgentSession::key() const
{
    return AgentSources::sessionID(source, id);
}

ViewedContext AgentSession::context() const
{
    return ViewedContext {key(), title, project, projectName(), std::nullopt, running, started, std::nullopt};
}

} // namespace orvane
