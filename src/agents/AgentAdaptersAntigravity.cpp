/*
 * Gathers Antigravity's conversations into one batch from two sources, the catalog and the
 * transcripts of the brain folder, joined by lowercased id. A transcript with a new signature is
 * parsed together with its conversation database; otherwise the catalog's session, where there is
 * one, goes in as it stands. The set of handled ids spans both loops, so the second adds just the
 * catalog sessions the first did not deal with.
 */
#include "agents/AgentAdapters.h"
#include "agents/AgentFormats.h"
#include "agents/AntigravityCatalog.h"
#include "agents/AntigravityConversation.h"
#include "agents/UuidText.h"
#include "base/BoundedFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace orvane {
namespace {

std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code error;
    auto result = std::filesystem::weakly_canonical(path, error);
    return error ? path : result;
}

std::string lowercased(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The brain folder's entries, hidden ones left out; none when it cannot be listed.
std::vector<std::filesystem::path> conversationFolders(const std::filesystem::path& brain)
{
    std::vector<std::filesystem::path> result;
    std::error_code error;
    std::filesystem::directory_iterator entries(brain, error);
    for (const std::filesystem::directory_iterator end; !error && entries != end; entries.increment(error)) {
        if (!entries->path().filename().string().starts_with('.')) {
            result.push_back(entries->path());
        }
    }
    return result;
}

// A transcript is read only when it lies where it seems to (no link on the way), is a regular file
// and holds something, within the size limit.
bool isReadableTranscript(const std::filesystem::path& transcript)
{
    // The brain folder comes in already resolved, so a link above it makes no difference here; one
    // at the conversation folder or below it makes the two paths differ.
    if (resolved(transcript) != transcript) {
        return false;
    }
    struct stat info
    {
    };
    return stat(transcript.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 1
        && static_cast<std::uintmax_t>(info.st_size) <= AgentAdapters::maximumFile;
}

} // namespace

AgentBatch AgentAdapters::antigravityUsage()
{
    const auto base = resolved(home / ".gemini" / "antigravity");
    const auto catalog = AntigravityCatalog::read(home, base / "conversation_summaries.db");
    AgentBatch walk;
    walk.antigravityProjects = catalog.projects;
    std::set<std::string> handled;
    for (const auto& folder : conversationFolders(resolved(base / "brain"))) {
        const std::string id = folder.filename().string();
        if (!isUuidText(id)) {
            continue;
        }
        std::string key = lowercased(id);
        std::optional<AgentSession> known;
        if (const auto found = catalog.sessions.find(key); found != catalog.sessions.end()) {
            known = found->second;
        }
        const auto transcript = folder / ".system_generated" / "logs" / "transcript.jsonl";
        // Skipped without entering `handled`, so a catalog session with this id still reaches the
        // batch through the last loop.
        if (!isReadableTranscript(transcript)) {
            continue;
        }
        // SQLite can hold fresh writes in the -wal file while the database file stays as it was,
        // so the stamp below takes in both.
        const auto database = base / "conversations" / (id + ".db");
        // A new title or project in the catalog changes what the transcript yields, so it counts too.
        const std::string signature = antigravityFileStamp({transcript, database, database.string() + "-wal"}) + "|"
            + (known ? known->project : std::string()) + "|" + (known ? known->title : std::string());
        if (!isRead(transcript.string(), signature)) {
            const auto content = BoundedFile::read(transcript, maximumFile, BoundedFile::Links::refuse);
            if (content.ok()) {
                auto parsed = AgentFormats::antigravityTranscript(content.data, id, known, antigravityTimings(database),
                                                                  antigravityModels(database));
                // A transcript that yields no session leaves its id unhandled, and the last loop
                // then adds the catalog's session.
                if (!parsed.sessions.empty()) {
                    handled.insert(key);
                }
                walk.append(std::move(parsed));
                markRead(transcript.string(), signature);
                continue;
            }
        }
        // Reached when the transcript is unchanged or could not be read. A failed read is not
        // marked, so the next pass tries again; until then the catalog's session stands in.
        if (known) {
            walk.sessions.push_back(std::move(*known));
            handled.insert(std::move(key));
        }
    }
    for (const auto& [key, session] : catalog.sessions) {
        if (!handled.contains(key)) {
            walk.sessions.push_back(session);
        }
    }
    return walk;
}

} // namespace orvane
