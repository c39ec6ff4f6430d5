#include "agents/AgentAdapters.h"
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
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace orvane {
namespace {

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
    return RecordRules::number(state["started"]);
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

void AgentAdapters::writeClaudeHook(std::string_view input, const std::filesystem::path& support,
                                    std::optional<double> now)
{
    if (input.size() > maximumHookInput) {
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

    const auto folder = support / "Runtime" / "claude";
    PrivateFolder::create(folder);
    const auto stateFile = folder / (Sha256::hex(sessionID) + ".json");

    RuntimeLock lock(folder / "runtime.lock");
    const double time = now.value_or(currentTime());
    const std::optional<double> started = effect->startsRun ? std::optional<double>(time) : previousStart(stateFile);
    nlohmann::json state = {
        {"orvaneHookVersion", 1}, {"sessionId", std::string(sessionID)}, {"cwd", std::string(cwd)},
        {"timestamp", time},      {"running", effect->running},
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

} // namespace orvane
