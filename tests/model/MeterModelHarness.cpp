/*
 * Builds a MeterModel whose services are fakes owned by the harness and lets a test drive the
 * queued work by hand. make() hands the model pointers and callbacks into the harness, so the
 * harness must outlive the model's use of them. The model's work collects in `queues` and
 * `mainQueue` until settle() or the test itself runs it. Settings, environment and fixture files
 * have to be in place before the step that reads them.
 */
#include "model/MeterModelHarness.h"

namespace orvane::testing {

MeterModelHarness::MeterModelHarness()
    : home(folder / "home")
    , root(home / ".codex")
    , database(folder / "support" / "usage-v2.sqlite")
    , paths(home)
{
    std::filesystem::create_directories(home);
}

std::shared_ptr<MeterModel> MeterModelHarness::make(UserDefaults* languageDefaults)
{
    MeterServices services;
    services.makeQueue
        = [this](const std::string& label, SerialQueue::Priority priority) -> std::unique_ptr<SerialQueue> {
        // Queues are kept by label, so a second make() on the same harness gets the same queue
        // back, with its first priority and whatever is still pending.
        auto& queue = queues[label];
        if (!queue) {
            queue = std::make_unique<ManualSerialQueue>(label, priority);
        }
        return std::make_unique<ForwardingQueue>(*queue);
    };
    services.mainQueue = &mainQueue;
    services.workspace = &workspace;
    services.windowList = &windowList;
    services.accessibility = &accessibility;
    services.paths = &paths;
    services.defaults = &defaults;
    services.fileWatch = &fileWatch;
    services.fonts = &fonts;
    services.ownResources = folder / "resources";
    // The clock is read through the harness at each call, so a test can move `now` after the model
    // is made.
    services.now = [this] { return now; };
    services.uptime = [this] { return accessibility.uptime(); };
    services.environment = [this](const std::string& name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    services.timeZone = "UTC";
    model = MeterModel::create(root, database, std::move(services), languageDefaults);
    model->onChange = [this] { ++changes; };
    model->onAppearanceChange = [this] { ++appearanceChanges; };
    return model;
}

void MeterModelHarness::settle()
{
    bool worked = true;
    // Draining the main queue can put new work on a worker queue and the other way round, so only
    // a full round that ran nothing ends the loop.
    while (worked) {
        worked = false;
        for (auto& [label, queue] : queues) {
            while (queue->runOne()) {
                worked = true;
            }
        }
        if (!mainQueue.pending.empty()) {
            mainQueue.drain();
            worked = true;
        }
    }
}

std::size_t MeterModelHarness::useFixtureHome(const std::filesystem::path& fixtures)
{
    const auto logs = root / "sessions" / "2026" / "12" / "18";
    std::filesystem::create_directories(logs);
    std::size_t codexLogs = 0;
    for (const char* version : {"0.120.0", "0.177.3"}) {
        for (const auto& entry : std::filesystem::directory_iterator(fixtures / "codex" / version)) {
            if (entry.path().extension() == ".jsonl") {
                std::filesystem::copy_file(entry.path(), logs / entry.path().filename());
                ++codexLogs;
            }
        }
    }
    std::filesystem::create_directories(home / ".claude");
    std::filesystem::copy(fixtures / "claude" / "projects", home / ".claude" / "projects",
                          std::filesystem::copy_options::recursive);
    RunningApplication terminal;
    terminal.processID = 4100;
    terminal.bundleIdentifier = "org.gnome.Terminal";
    terminal.name = "Terminal";
    terminal.launchDate = noon - 3600;
    workspace.applications = {terminal};
    return codexLogs;
}

} // namespace orvane::testing
