/*
 * Collects desktop sessions by walking a folder tree and parsing each JSON file whose name has the
 * expected prefix. The walk filters by name before anything is opened, and readSession then
 * requires the ids inside to be valid and to agree with that name. A file that fails is left out
 * without ending the walk. One parser serves all files, so text is copied out of it before the
 * next parse.
 */
#include "agents/ClaudeDesktopCatalog.h"

#include "agents/UuidText.h"
#include "base/BoundedFile.h"

#include <simdjson.h>

#include <optional>
#include <string>

namespace orvane::ClaudeDesktopCatalog {
namespace {

constexpr std::uintmax_t maximumFile = 8 * 1024 * 1024;
constexpr std::string_view desktopPrefix = "local_";

std::optional<ClaudeDesktopSession> readSession(simdjson::dom::parser& parser, const std::filesystem::path& file)
{
    const auto content = BoundedFile::read(file, maximumFile);
    if (!content.ok()) {
        return std::nullopt;
    }
    simdjson::dom::object record;
    if (parser.parse(content.data).get(record) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    std::string_view desktopID;
    // The order of these tests matters. The walk admits only names with the prefix, so once the id
    // equals the stem it is long enough for substr, which would throw on a shorter text.
    if (record["sessionId"].get(desktopID) != simdjson::SUCCESS || desktopID != file.stem().string()
        || !isUuidText(desktopID.substr(desktopPrefix.size()))) {
        return std::nullopt;
    }
    std::string_view cliSessionID;
    if (record["cliSessionId"].get(cliSessionID) != simdjson::SUCCESS || !isUuidText(cliSessionID)) {
        return std::nullopt;
    }
    AgentSession session;
    session.source = AgentSource::claude;
    session.id = std::string(cliSessionID);
    std::string_view text;
    session.project = record["cwd"].get(text) == simdjson::SUCCESS ? std::string(text) : std::string();
    // A missing or non-text title falls back to the session id, so session.id must be set first.
    session.title = record["title"].get(text) == simdjson::SUCCESS ? std::string(text) : session.id;
    double lastActivity = 0;
    simdjson::dom::element activity;
    // Integers and fractions are both accepted, and testing the type first means value() has a
    // number to return. Otherwise the time stays 0.
    if (record["lastActivityAt"].get(activity) == simdjson::SUCCESS && activity.is_number()) {
        lastActivity = activity.get_double().value();
    }
    // The stored time is divided from milliseconds into seconds: 1700000000500 becomes
    // 1700000000.5.
    session.updated = lastActivity / 1000;
    return ClaudeDesktopSession {std::string(desktopID), session};
}

bool isHidden(const std::filesystem::path& path)
{
    return path.filename().string().starts_with('.');
}

bool isSessionFileName(const std::filesystem::path& path)
{
    return path.extension() == ".json" && path.filename().string().starts_with(desktopPrefix);
}

} // namespace

std::vector<ClaudeDesktopSession> read(const Paths& paths)
{
    std::vector<ClaudeDesktopSession> sessions;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walker(paths.otherAppSupport("Claude") / "claude-code-sessions",
                                                         std::filesystem::directory_options::skip_permission_denied,
                                                         error);
    simdjson::dom::parser parser;
    // A missing folder sets the error at once and gives an empty list; an error midway ends the
    // walk but keeps the sessions found so far.
    for (const std::filesystem::recursive_directory_iterator end; !error && walker != end; walker.increment(error)) {
        const auto& path = walker->path();
        if (isHidden(path)) {
            // Skipping the entry alone would still let the iterator descend into a hidden folder.
            walker.disable_recursion_pending();
            continue;
        }
        if (!isSessionFileName(path)) {
            continue;
        }
        if (auto session = readSession(parser, path)) {
            sessions.push_back(std::move(*session));
        }
    }
    return sessions;
}

} // namespace orvane::ClaudeDesktopCatalog
