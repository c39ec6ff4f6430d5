#include "agents/AgentAdapters.h"

#include "agents/ClaudeDesktopCatalog.h"
#include "agents/ClaudeHookState.h"
#include "agents/RecordRules.h"
#include "base/BoundedFile.h"
#include "platform/Paths.h"
#include "text/InterfaceText.h"

#include <simdjson.h>

#include <algorithm>
#include <unordered_set>

namespace orvane {
namespace {

using R = RecordRules;

constexpr std::uintmax_t maximumConfiguration = 64 * 1024;

// A key holding an array in which anything is not a text counts as missing.
std::vector<std::string> texts(const R::Value& value)
{
    std::vector<std::string> result;
    const auto array = R::array(value);
    if (!array) {
        return result;
    }
    for (const auto item : *array) {
        const auto text = R::text(R::Value(simdjson::dom::element(item)));
        if (!text) {
            return {};
        }
        result.emplace_back(*text);
    }
    return result;
}

std::optional<std::string> optionalText(const R::Value& value)
{
    const auto text = R::text(value);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace

AgentAdapters::AgentAdapters(const Paths& paths, std::filesystem::path imports)
    : paths(paths)
    , home(paths.home())
    , imports(std::move(imports))
    , parser(std::make_unique<simdjson::dom::parser>())
{
}

AgentAdapters::~AgentAdapters() = default;

AgentBatch AgentAdapters::synchronize()
{
    pendingFiles.clear();
    pendingProgress.clear();
    pendingStates.clear();
    foundFiles.clear();
    statesUnchanged = false;
    AgentBatch batch;
    try {
        batch.append(openCodeDatabase());
    } catch (const std::exception&) {
        batch.warnings.emplace_back(InterfaceTexts::chinese(InterfaceText::openCodeReadFailed));
    }
    for (const auto& root : roots()) {
        readRoot(root, batch);
    }
    // The desktop app's session files are few and small: read whole in every pass, they need no
    // signatures to keep titles and activity current.
    for (auto& desktop : ClaudeDesktopCatalog::read(paths)) {
        batch.sessions.push_back(std::move(desktop.session));
    }
    batch.append(antigravityUsage());
    applyClaudeStates(batch);
    applyOpenCodeStatus(batch);
    parser = std::make_unique<simdjson::dom::parser>();
    return batch;
}

void AgentAdapters::commit()
{
    for (auto& [path, signature] : pendingFiles) {
        observedFiles[path] = std::move(signature);
    }
    pendingFiles.clear();
    ++passes;
    for (auto& [path, read] : pendingProgress) {
        if (read) {
            read->pass = passes;
            progress[path] = std::move(*read);
        } else {
            progress.erase(path);
        }
    }
    pendingProgress.clear();
    for (const auto& id : pendingStates) {
        unstoredStates.erase(id);
    }
    pendingStates.clear();
    while (progress.size() > keptProgress) {
        progress.erase(std::min_element(progress.begin(), progress.end(), [](const auto& left, const auto& right) {
            return left.second.pass < right.second.pass;
        }));
    }
}

bool AgentAdapters::isRead(const std::string& path, std::string_view signature) const
{
    if (const auto found = pendingFiles.find(path); found != pendingFiles.end()) {
        return found->second == signature;
    }
    const auto found = observedFiles.find(path);
    return found != observedFiles.end() && found->second == signature;
}

void AgentAdapters::markRead(std::string path, std::string signature)
{
    pendingFiles[std::move(path)] = std::move(signature);
}

AgentAdapters::Configuration AgentAdapters::configuration() const
{
    Configuration result;
    const auto file = BoundedFile::read(imports / "connections.json", maximumConfiguration);
    if (!file.ok()) {
        return result;
    }
    simdjson::dom::parser reader;
    simdjson::dom::object object;
    if (reader.parse(file.data).get(object) != simdjson::SUCCESS) {
        return result;
    }
    result.additionalLogDirectories = texts(object["additionalLogDirectories"]);
    result.openCodeDatabase = optionalText(object["openCodeDatabase"]);
    result.openCodeServer = optionalText(object["openCodeServer"]);
    return result;
}

// Transcripts first, then the exports, the hook states and the user's own folders: a file met
// twice in one pass is read where it is met first.
std::vector<std::filesystem::path> AgentAdapters::roots() const
{
    std::vector<std::filesystem::path> result {paths.claudeConfig() / "projects", imports, runtimeFolder()};
    for (const auto& folder : configuration().additionalLogDirectories) {
        std::error_code error;
        auto path = expandedPath(folder);
        auto resolved = std::filesystem::weakly_canonical(path, error);
        result.push_back(error ? std::move(path) : std::move(resolved));
    }
    return result;
}

std::filesystem::path AgentAdapters::runtimeFolder() const
{
    return ClaudeHookState::folder(imports.parent_path());
}

std::filesystem::path AgentAdapters::expandedPath(const std::string& text) const
{
    if (text == "~") {
        return home;
    }
    if (text.starts_with("~/")) {
        return home / text.substr(2);
    }
    return text;
}

// Hook states are laid over the sessions found anywhere in the pass; a session that only its hook
// state knows still appears, so a new conversation shows as running before its first response. Such
// a session is handed in until a pass that held it is committed, and again once its file changes:
// a long history leaves a state file behind for every session it had.
void AgentAdapters::applyClaudeStates(AgentBatch& batch)
{
    dropVanishedClaudeStates();
    std::unordered_set<std::string> keys;
    for (auto& session : batch.sessions) {
        keys.insert(session.key());
        if (session.source != AgentSource::claude) {
            continue;
        }
        const auto found = claudeStates.find(session.id);
        if (found == claudeStates.end()) {
            continue;
        }
        const AgentSession& hook = found->second.session;
        session.running = hook.running;
        session.started = hook.started;
        session.updated = std::max(session.updated, hook.updated);
    }
    for (const auto& id : unstoredStates) {
        const ClaudeState& state = claudeStates.at(id);
        if (!keys.contains(state.session.key())) {
            batch.sessions.push_back(state.session);
            pendingStates.push_back(id);
        }
    }
}

void AgentAdapters::keepClaudeState(AgentSession session, const std::filesystem::path& file)
{
    std::string id = session.id;
    if (inRuntimeFolder(file.native())) {
        statesElsewhere.erase(id);
    } else {
        statesElsewhere.insert(id);
    }
    unstoredStates.insert(id);
    claudeStates[std::move(id)] = ClaudeState {std::move(session), file};
}

// A state file still exists when this pass's walks found it, when the runtime folder is as a
// committed pass read it (for the states in that folder), or when it is there to be looked at.
void AgentAdapters::dropVanishedClaudeStates()
{
    const auto vanished = [&](const ClaudeState& state) {
        std::error_code error;
        return !foundFiles.contains(state.path.native()) && !std::filesystem::exists(state.path, error);
    };
    const auto drop = [&](const std::string& id) {
        unstoredStates.erase(id);
        statesElsewhere.erase(id);
        claudeStates.erase(id);
    };
    std::vector<std::string> gone;
    if (statesUnchanged) {
        for (const auto& id : statesElsewhere) {
            if (vanished(claudeStates.at(id))) {
                gone.push_back(id);
            }
        }
    } else {
        for (const auto& [id, state] : claudeStates) {
            if (vanished(state)) {
                gone.push_back(id);
            }
        }
    }
    std::for_each(gone.begin(), gone.end(), drop);
}

bool AgentAdapters::inRuntimeFolder(const std::string& path) const
{
    const std::string runtime = runtimeFolder().native() + "/";
    return path.starts_with(runtime) && path.find('/', runtime.size()) == std::string::npos;
}

} // namespace orvane
