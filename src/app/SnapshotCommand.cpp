/*
 * Brings the usage store up to date, takes one Codex snapshot from it and writes that as a single
 * JSON text with a closing newline. The data goes from the store through document(), which fixes
 * the keys, to serialised(), which fixes the spelling. Warnings are read from the store last, so
 * those left by the synchronisation and by the snapshot are both in reach.
 */
#include "app/SnapshotCommand.h"

#include "host/ViewedThreadTracker.h"
#include "platform/AgentApplicationIds.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "store/UsageStore.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace orvane {
namespace {

// An absent number is written as null, so its key stays in the output. Both arms are spelled as
// json because double and nullptr share no common type.
nlohmann::json optionalNumber(const std::optional<double>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// The thread the running Codex app shows, read once without watches.
std::optional<ViewedContext> viewedContext(const Invocation& invocation, const std::filesystem::path& codexHome)
{
    const auto application = invocation.workspace().firstRunning(std::string(AgentApplicationIds::codex));
    ViewedThreadTracker tracker(codexHome, invocation.paths.otherAppLogs(std::string(AgentApplicationIds::codex)));
    // With no Codex app running the tracker gets process 0 and no launch date.
    return tracker.update(application ? application->processID : 0,
                          application ? application->launchDate : std::nullopt, false);
}

// Keys come out sorted (nlohmann's objects are ordered maps) and slashes escaped, as the
// snapshot's readers have always received them. Paths and file names are bytes, not always UTF-8:
// a bad sequence is shown as U+FFFD rather than failing the whole snapshot.
std::string serialised(const nlohmann::json& document)
{
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string escaped;
    escaped.reserve(text.size());
    for (char character : text) {
        // Slashes occur in JSON text only inside strings, so the whole text can be treated alike:
        // "/a/b" becomes "\/a\/b", which a parser reads back as the same value.
        if (character == '/') {
            escaped += '\\';
        }
        escaped += character;
    }
    return escaped;
}

} // namespace

nlohmann::json SnapshotCommand::document(const UsageSnapshot& snapshot, const std::vector<std::string>& warnings)
{
    // Made an array explicitly: a default json value is null, and a snapshot without models would
    // then print null instead of [].
    auto models = nlohmann::json::array();
    for (const auto& total : snapshot.models) {
        models.push_back({{"model", total.model}, {"tokens", total.tokens}});
    }
    return {
        {"approxTPS", optionalNumber(snapshot.speed)},
        {"events", snapshot.events},
        {"files", snapshot.files},
        {"historySpeedTime", optionalNumber(snapshot.historySpeedTime)},
        {"historyTPS", optionalNumber(snapshot.historySpeed)},
        {"isRunning", snapshot.isRunning},
        {"models", models},
        {"project", snapshot.project},
        {"projectName", snapshot.projectName},
        {"projectTokens", snapshot.projectTokens},
        {"resets", snapshot.resets},
        {"threadID", snapshot.threadID},
        {"threadTitle", snapshot.threadTitle},
        {"todayCached", snapshot.todayCached},
        {"todayInput", snapshot.todayInput},
        {"todayOutput", snapshot.todayOutput},
        {"todayPeakTPS", optionalNumber(snapshot.todayPeak)},
        {"todayTokens", snapshot.todayTokens},
        {"warnings", warnings},
    };
}

void SnapshotCommand::run(const Invocation& invocation, const std::filesystem::path& codexHome,
                          const std::filesystem::path& database)
{
    UsageStore store(codexHome, database);
    // Must come before the snapshot, which would otherwise miss what the logs gained since the
    // last run.
    store.synchronize();
    std::optional<ViewedContext> viewed;
    if (invocation.has("--viewed")) {
        viewed = viewedContext(invocation, codexHome);
    }
    const auto snapshot = store.snapshot(invocation.option("--project"), viewed, AgentSource::codex, invocation.now());
    invocation.output() << serialised(document(snapshot, store.warnings)) << '\n';
}

} // namespace orvane
