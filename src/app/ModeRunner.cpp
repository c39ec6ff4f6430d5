/*
 * Takes one command line to its exit status. The short modes get the first chance, and only when
 * they decline are the former settings migrated, the two paths settled, and the snapshot or the
 * application started. For both paths a command-line option wins over the fallbacks.
 */
#include "app/ModeRunner.h"

#include "app/ProgramMode.h"
#include "app/ShortModes.h"
#include "app/SnapshotCommand.h"
#include "model/Settings.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "store/UsageStore.h"

namespace orvane {
namespace {

constexpr const char* formerDomain = "local.brenloft.Halvora";
constexpr std::string_view copiedKeys[] = {Settings::followsWindow.name, Settings::onlyWithCodex.name,
                                           Settings::codexProject.name, Settings::panelOrigin.name};

} // namespace

int ModeRunner::run(const Invocation& invocation)
{
    // The test is whether a status exists, not its value, so a short mode that returns 0 also ends
    // the run here.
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
    // Read loosely, not through the key's own kind: a marker that settings files hold as a number
    // counts too.
    if (defaults.boolean(std::string(Settings::migrated.name)).value_or(false)) {
        return;
    }
    // Without a former domain an empty object stands in: the lookups below find nothing, and the
    // marker is still saved.
    const auto former = defaults.persistentDomain(formerDomain).value_or(nlohmann::json::object());
    for (const std::string_view name : copiedKeys) {
        const std::string key(name);
        if (defaults.has(key)) {
            continue;
        }
        if (const auto found = former.find(key); found != former.end()) {
            defaults.set(key, *found);
        }
    }
    // Only a former background of 0 is carried over, as the transparent surface; 1, or a value
    // that is no number, leaves the surface unset. The kind is checked before the conversion,
    // which throws for a string.
    if (!Settings::surface.has(defaults)) {
        const auto background = former.find("background");
        if (background != former.end() && background->is_number() && background->get<double>() == 0) {
            Settings::surface.save(defaults, std::string(Settings::transparentSurface));
        }
    }
    // Saved last: if a step above throws, the marker stays unset and the next run tries again,
    // passing over keys that are set by then.
    Settings::migrated.save(defaults, true);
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
