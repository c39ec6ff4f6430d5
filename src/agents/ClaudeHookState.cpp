#include "agents/ClaudeHookState.h"

#include "agents/RecordRules.h"
#include "base/AtomicFile.h"
#include "base/BoundedFile.h"
#include "base/FileDescriptor.h"
#include "base/PrivateFolder.h"
#include "base/Sha256.h"
#include "base/WallClock.h"
#include "text/InterfaceText.h"
#include "text/JsonError.h"
#include "text/StoreError.h"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace orvane {
namespace {

using R = RecordRules;

// The version that write stores and read requires.
constexpr std::int64_t hookVersion = 1;
constexpr std::size_t maximumState = 8 * 1024 * 1024;
constexpr mode_t ownerOnly = 0600;

struct HookEffect
{
    bool running;
    bool startsRun;
};

// The events that say whether a turn runs; every other hook event leaves the state alone.
std::optional<HookEffect> effectOf(std::string_view event)
{
    if (event == "UserPromptSubmit") {
        return HookEffect {true, true};
    }
    if (event == "PostToolUse") {
        return HookEffect {true, false};
    }
    if (event == "SessionStart" || event == "Stop" || event == "StopFailure" || event == "SessionEnd") {
        return HookEffect {false, false};
    }
    return std::nullopt;
}

// The start of the last run from the state file as it was; anything unreadable counts as none.
std::optional<double> previousStart(const std::filesystem::path& stateFile)
{
    const auto file = BoundedFile::read(stateFile, maximumState, BoundedFile::Links::refuse);
    if (!file.ok()) {
        return std::nullopt;
    }
    simdjson::dom::parser parser;
    simdjson::dom::object state;
    if (parser.parse(file.data).get(state) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return R::number(state["started"]);
}

// Every hook process of one runtime folder serialises its read-modify-write on this lock, so two
// events of one session never lose each other's start.
class RuntimeLock
{
public:
    explicit RuntimeLock(const std::filesystem::path& file)
    {
        // A link planted in its place would have the hook make or lock whatever it names.
        descriptor.reset(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, ownerOnly));
        if (!descriptor.valid()) {
            throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::saveRuntimeFailed)));
        }
        int result = 0;
        while ((result = flock(descriptor.get(), LOCK_EX)) != 0 && errno == EINTR) { }
        if (result != 0) {
            throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::lockRuntimeFailed)));
        }
    }

    ~RuntimeLock() { flock(descriptor.get(), LOCK_UN); }

    RuntimeLock(const RuntimeLock&) = delete;
    RuntimeLock& operator=(const RuntimeLock&) = delete;

private:
    FileDescriptor descriptor;
};

} // namespace

std::filesystem::path ClaudeHookState::folder(const std::filesystem::path& support)
{
    return support / "Runtime" / "claude";
}

void ClaudeHookState::write(std::string_view input, const std::filesystem::path& support, std::optional<double> now)
{
    if (input.size() > maximumInput) {
        return;
    }
    simdjson::dom::parser parser;
    simdjson::dom::element event;
    if (const auto error = parser.parse(input.data(), input.size()).get(event); error != simdjson::SUCCESS) {
        throw JsonError(simdjson::error_message(error));
    }
    std::string_view sessionID;
    std::string_view eventName;
    if (!event.is_object() || event["session_id"].get(sessionID) != simdjson::SUCCESS || sessionID.empty()
        || event["hook_event_name"].get(eventName) != simdjson::SUCCESS) {
        return;
    }
    const auto effect = effectOf(eventName);
    if (!effect) {
        return;
    }
    std::string_view cwd;
    if (event["cwd"].get(cwd) != simdjson::SUCCESS) {
        cwd = {};
    }

    const auto states = folder(support);
    PrivateFolder::create(states);
    const auto stateFile = states / (Sha256::hex(sessionID) + ".json");

    RuntimeLock lock(states / "runtime.lock");
    const double time = now.value_or(currentTime());
    const std::optional<double> started = effect->startsRun ? std::optional<double>(time) : previousStart(stateFile);
    nlohmann::json state = {
        {"orvaneHookVersion", hookVersion}, {"sessionId", std::string(sessionID)},
        {"cwd", std::string(cwd)},          {"timestamp", time},
        {"running", effect->running},
    };
    if (started) {
        state["started"] = *started;
    }
    // Readers take no lock: the rename shows them the old file or the new one, never a part. The
    // file is not flushed to disk: it runs on every tool use, and the next event rewrites it, so a
    // power cut can cost at most this event's running flag (and, with it, the start of a run that
    // this event began).
    AtomicFile::write(stateFile, state.dump(), ownerOnly, AtomicFile::Flush::none);
}

std::optional<AgentSession> ClaudeHookState::read(simdjson::dom::element state)
{
    // Only a JSON integer counts: simdjson refuses a floating 1.0 or a boolean as an int64.
    std::int64_t version = 0;
    if (state["orvaneHookVersion"].get(version) != simdjson::SUCCESS || version != hookVersion) {
        return std::nullopt;
    }
    const auto sessionID = R::text(state["sessionId"]);
    const auto updated = R::number(state["timestamp"]);
    bool running = false;
    if (!sessionID || !updated || state["running"].get(running) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    AgentSession session;
    session.source = AgentSource::claude;
    session.id = std::string(*sessionID);
    session.project = std::string(R::text(state["cwd"]).value_or(""));
    session.title = session.id;
    session.updated = *updated;
    session.running = running;
    session.started = R::number(state["started"]);
    return session;
}

} // namespace orvane
