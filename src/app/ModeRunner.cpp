#include "app/ModeRunner.h"

#include "app/ProgramMode.h"
#include "app/ShortModes.h"
#include "app/SnapshotCommand.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "store/UsageStore.h"

namespace orvane {
namespace {

constexpr const char* migratedKey = "migratedFromHalvora";
constexpr const char* formerDomain = "local.brenloft.Halvora";
constexpr const char* copiedKeys[] = {"followsWindow", "onlyWithCodex", "project", "panelOrigin"};

} // namespace

int ModeRunner::run(const Invocation& invocation)
{
    if (const auto status = ShortModes::run(invocation)) {
        return *status;
    }
    // Both remaining modes use the cache, so the settings and paths are settled first.
    migratePreferences(invocation.defaults());
    const auto root = codexHome(invocation);
    const auto cache = database(invocation);
    if (chooseMode(invocation) == ProgramMode::snapshot) {
        SnapshotCommand::run(invocation, root, cache);
        return 0;
    }
    return invocation.startApplication(root, cache);
}

void ModeRunner::migratePreferences(UserDefaults& defaults)
{
    if (defaults.boolean(migratedKey).value_or(false)) {
        return;
    }
    const auto former = defaults.persistentDomain(formerDomain).value_or(nlohmann::json::object());
    for (const char* key : copiedKeys) {
        if (defaults.has(key)) {
            continue;
        }
        if (const auto found = former.find(key); found != former.end()) {
            defaults.set(key, *found);
        }
    }
    if (!defaults.has("surface")) {
        const auto background = former.find("background");
        if (background != former.end() && background->is_number() && background->get<double>() == 0) {
            defaults.set("surface", "transparent");
        }
    }
    defaults.set(migratedKey, true);
}

std::filesystem::path ModeRunner::codexHome(const Invocation& invocation)
{
    if (auto root = invocation.option("--root")) {
        return *root;
    }
    if (auto variable = invocation.environment("CODEX_HOME")) {
        return *variable;
    }
    return invocation.paths.home() / ".codex";
}

std::filesystem::path ModeRunner::database(const Invocation& invocation)
{
    if (auto cache = invocation.option("--cache")) {
        return *cache;
    }
    return UsageStore::defaultDatabase(invocation.paths.applicationSupport());
}

} // namespace orvane
