#include "panel/qt/PanelTestModel.h"

#include "model/InterfaceLanguage.h"

#include <QCoreApplication>

namespace orvane::testing {
namespace {

const std::filesystem::path fixtures = ORVANE_FIXTURES;

} // namespace

PanelTestModel::PanelTestModel(const std::string& language)
{
    harness.defaults.set(std::string(InterfaceLanguages::preferenceKey), language);
    model = harness.make();
    model->isPresented = true;
}

std::shared_ptr<MeterModel> PanelTestModel::loaded()
{
    const auto logs = harness.root / "sessions" / "2026" / "12" / "18";
    std::filesystem::create_directories(logs);
    for (const char* version : {"0.120.0", "0.177.3"}) {
        for (const auto& entry : std::filesystem::directory_iterator(fixtures / "codex" / version)) {
            if (entry.path().extension() == ".jsonl") {
                std::filesystem::copy_file(entry.path(), logs / entry.path().filename());
            }
        }
    }
    std::filesystem::create_directories(harness.home / ".claude");
    std::filesystem::copy(fixtures / "claude" / "projects", harness.home / ".claude" / "projects",
                          std::filesystem::copy_options::recursive);
    RunningApplication terminal;
    terminal.processID = 4100;
    terminal.bundleIdentifier = "org.gnome.Terminal";
    terminal.name = "Terminal";
    terminal.launchDate = MeterModelHarness::noon - 3600;
    harness.workspace.applications = {terminal};
    model->refresh();
    harness.settle();
    model->attach({31, 4100, "org.gnome.Terminal", "Terminal", std::string(session) + " — claude"});
    settle();
    return model;
}

void PanelTestModel::settle()
{
    harness.settle();
    QCoreApplication::processEvents();
}

} // namespace orvane::testing
