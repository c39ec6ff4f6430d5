/*
 * Makes a meter model on the test harness and, on request, fills it from the fixture home and
 * attaches a terminal.
 */
#include "panel/qt/PanelTestModel.h"

#include "model/Settings.h"

#include <QCoreApplication>

namespace orvane::testing {
namespace {

const std::filesystem::path fixtures = ORVANE_FIXTURES;

} // namespace

PanelTestModel::PanelTestModel(const std::string& language)
{
    // Stored before make(), so the model starts out in this language.
    harness.defaults.set(std::string(Settings::interfaceLanguage.name), language);
    model = harness.make();
    model->isPresented = true;
}

std::shared_ptr<MeterModel> PanelTestModel::loaded()
{
    harness.useFixtureHome(fixtures);
    model->refresh();
    // Lets the refresh finish before the terminal is attached.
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
