/*
 * Builds the catalog in two passes over shared maps: project files first, then the rows of the
 * conversation database. The order matters, since a conversation supplies a label for its key only
 * when that key has none yet. Both passes lowercase the project id before forming the key, so a
 * file and a row meet whatever their letter case. A conversation outside a project is keyed by its
 * workspace folder instead, taken from file URLs that are decoded and then normalised. An entry
 * that fails a check is left out and reading goes on with the next.
 */
#include "agents/AntigravityCatalog.h"

#include "agents/AntigravityRows.h"
#include "agents/CharacterPrefix.h"
#include "agents/UuidText.h"
#include "base/BoundedFile.h"

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <vector>

namespace orvane {
namespace {

constexpr std::uintmax_t maximumProjectFileSize = 1048576;
constexpr std::size_t maximumLabelCharacters = 160;
constexpr std::string_view projectKeyPrefix = "antigravity-project:";
constexpr std::string_view outsideOfProject = "outside-of-project";

// readConversations fetches these columns by number, so their order here must match its calls.
// unixepoch() turns the stored time into seconds since 1970.
const std::string catalogQuery
    = "SELECT conversation_id,title,project_id,workspace_uris,unixepoch(last_modified_time)\n"
      "FROM conversation_summaries";

std::string lowercased(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // a plain char can have for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool unlinked(const std::filesystem::path& path)
{
    std::error_code error;
    // canonical() resolves links in every component, so an unchanged path had none. The comparison
    // needs an absolute path without dots, which is why readProjectFiles starts from the resolved
    // home.
    const auto resolved = std::filesystem::canonical(path, error);
    return !error && resolved == path;
}

std::optional<int> hexValue(char character)
{
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    return std::nullopt;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        // Two digits must follow the sign. In "a%4" the index is 1, and 1 + 2 reaches the size of
        // 3, so the whole text is rejected.
        if (index + 2 >= text.size()) {
            return std::nullopt;
        }
        const auto high = hexValue(text[index + 1]);
        const auto low = hexValue(text[index + 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        // "%2F" gives 2 * 16 + 15 = 47, a slash. As decoding comes before standardised, such a
        // slash separates components like a plain one.
        decoded += static_cast<char>(*high * 16 + *low);
        index += 2;
    }
    return decoded;
}

// "." and ".." taken out the way a URL path is standardised; the trailing slash goes too.
std::string standardised(std::string_view path)
{
    std::vector<std::string_view> parts;
    // The caller guarantees a leading slash, so the first component starts at 1. "/a/./b/../c/"
    // collects a, skips the dot, adds and removes b, adds c and skips the empty end, giving
    // "/a/c".
    std::size_t start = 1;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" becomes "/a".
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (part != "." && !part.empty()) {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const auto part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? "/" : result;
}

// The standardised path of a file URL ("file:///a/b", "file://host/a/b", "file:/a/b"); none for
// anything else, for a bad percent escape or for a path holding a NUL byte.
std::optional<std::string> fileURLPath(std::string_view uri)
{
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size() || lowercased(std::string(uri.substr(0, scheme.size()))) != scheme) {
        return std::nullopt;
    }
    auto rest = uri.substr(scheme.size());
    // npos is the largest value, so the minimum picks the earlier mark, or the whole text when
    // there is neither. Cutting before decoding keeps an escaped "%3F" or "%23" as part of the
    // path.
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    if (rest.starts_with("//")) {
        const auto slash = rest.find('/', 2);
        // The host is dropped without being compared to this machine. A URL with a host but no
        // path leaves an empty text, which the next check rejects.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (!rest.starts_with('/')) {
        return std::nullopt;
    }
    const auto decoded = percentDecoded(rest);
    if (!decoded || decoded->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return standardised(*decoded);
}

std::vector<std::string> workspaceEntries(std::string_view uris)
{
    simdjson::dom::parser parser;
    simdjson::dom::array array;
    if (parser.parse(simdjson::padded_string(uris)).get_array().get(array) == simdjson::SUCCESS) {
        std::vector<std::string> entries;
        bool allTexts = true;
        for (const auto element : array) {
            std::string_view text;
            if (element.get_string().get(text) != simdjson::SUCCESS) {
                allTexts = false;
                break;
            }
            entries.emplace_back(text);
        }
        // An array with even one element that is not a text is not used in part: the whole input
        // is then split into lines, as if it were not JSON.
        if (allTexts) {
            return entries;
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= uris.size()) {
        // A "\r\n" pair yields an extra empty line, which does no harm because fileURLPath rejects
        // it.
        const auto end = std::min(uris.find_first_of("\r\n", start), uris.size());
        lines.emplace_back(uris.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string lastComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

AntigravityCatalog AntigravityCatalog::read(const std::filesystem::path& home, const std::filesystem::path& database)
{
    AntigravityCatalog catalog;
    catalog.readProjectFiles(home);
    catalog.readConversations(database);
    return catalog;
}

std::string AntigravityCatalog::workspacePath(std::string_view uris)
{
    std::set<std::string> paths;
    for (const auto& entry : workspaceEntries(uris)) {
        if (auto path = fileURLPath(entry)) {
            paths.insert(std::move(*path));
        }
    }
    return paths.size() == 1 ? *paths.begin() : std::string();
}

void AntigravityCatalog::readProjectFiles(const std::filesystem::path& home)
{
    std::error_code error;
    // Links above the home folder are the system's own (a home under /var/home, say); below it,
    // every component must be the real thing.
    const auto realHome = std::filesystem::canonical(home, error);
    if (error) {
        return;
    }
    const auto folder = realHome / ".gemini" / "config" / "projects";
    std::filesystem::directory_iterator entries(folder, error);
    simdjson::dom::parser parser;
    // Stepping with an error code: a listing that fails midway ends it, it never throws.
    for (const std::filesystem::directory_iterator end; !error && entries != end; entries.increment(error)) {
        const auto path = entries->path();
        const auto name = path.filename().string();
        const auto stem = path.stem().string();
        if (name.starts_with('.') || path.extension() != ".json" || !isUuidText(stem) || !unlinked(path)) {
            continue;
        }
        const auto file = BoundedFile::read(path, maximumProjectFileSize, BoundedFile::Links::refuse);
        simdjson::dom::object object;
        if (!file.ok()
            || parser.parse(simdjson::padded_string(file.data)).get_object().get(object) != simdjson::SUCCESS) {
            continue;
        }
        // Both views point into memory owned by the parser, which the next parse reuses, so their
        // contents are copied before the loop moves on.
        std::string_view id;
        std::string_view label;
        // The id inside must match the file name apart from letter case, so a file copied under
        // another UUID cannot label either project.
        if (object["id"].get_string().get(id) != simdjson::SUCCESS || lowercased(std::string(id)) != lowercased(stem)) {
            continue;
        }
        if (object["name"].get_string().get(label) == simdjson::SUCCESS && !label.empty()) {
            projects[std::string(projectKeyPrefix) + lowercased(std::string(id))]
                = characterPrefix(label, maximumLabelCharacters);
        }
    }
}

void AntigravityCatalog::readConversations(const std::filesystem::path& database)
{
    readAntigravityRows(database, catalogQuery, [this](const SqliteStatement& statement) {
        addConversation(statement.text(0), statement.text(1), statement.text(2), statement.text(3), statement.real(4));
    });
}

void AntigravityCatalog::addConversation(const std::string& id, const std::string& title, const std::string& projectID,
                                         const std::string& workspaceURIs, double updated)
{
    if (!isUuidText(id)) {
        return;
    }
    const auto workspace = workspacePath(workspaceURIs);
    // An empty project id and the outside marker both mean no project, and the key then falls back
    // to the workspace, which may itself be empty.
    const bool inProject = !projectID.empty() && projectID != outsideOfProject;
    const auto key = inProject ? std::string(projectKeyPrefix) + lowercased(projectID) : workspace;
    // A label from a project file, or from an earlier conversation with this key, stays. Otherwise
    // the workspace "/home/me/app" gives "app", and without a workspace the project id serves,
    // which is then non-empty because the key came from it.
    if (!key.empty() && !projects.contains(key)) {
        projects[key] = workspace.empty() ? projectID : lastComponent(workspace);
    }
    AgentSession session;
    session.source = AgentSource::antigravity;
    session.id = id;
    session.project = key;
    session.title = title.empty() ? id : characterPrefix(title, maximumLabelCharacters);
    session.updated = updated;
    // The lookup finds an existing label, since the step above filled it in. With no key the label
    // stays unset and no entry is added under an empty key.
    if (!key.empty()) {
        session.projectLabel = projects[key];
    }
    // Ids that differ only in letter case share one entry and the later row wins; the session
    // itself keeps the id as written.
    sessions[lowercased(id)] = std::move(session);
}

} // namespace orvane
