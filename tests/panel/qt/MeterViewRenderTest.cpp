#include "model/MeterModel.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/MeterContent.h"
#include "panel/qt/MeterView.h"
#include "panel/qt/PanelTestModel.h"
#include "panel/qt/QuietButton.h"
#include "panel/qt/SpeedReading.h"
#include "panel/qt/UsageDayButton.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <filesystem>

namespace orvane {
namespace {

struct Look
{
    const char* name;
    const char* language;
    bool dark;
    bool loaded;
};

// The panel as a person sees it: drawn over a plain desktop colour at twice the density.
QImage render(MeterView& view, bool dark)
{
    view.resize(view.sizeHint());
    view.show();
    // Whatever changed while it was shown has settled.
    QTest::qWait(450);
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(dark ? QColor(52, 56, 66) : QColor(200, 208, 220));
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

std::filesystem::path outputFolder()
{
    const char* chosen = std::getenv("ORVANE_PANEL_IMAGES");
    return chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path() / "orvane-panel-images";
}

TEST(MeterViewRenderTest, RendersEveryLook)
{
    const Look looks[] {
        {"light-en-loading", "en", false, false},      {"light-en", "en", false, true},
        {"dark-en-loading", "en", true, false},        {"dark-en", "en", true, true},
        {"light-zh-loading", "zh-Hans", false, false}, {"light-zh", "zh-Hans", false, true},
        {"dark-zh-loading", "zh-Hans", true, false},   {"dark-zh", "zh-Hans", true, true},
    };
    std::filesystem::create_directories(outputFolder());
    for (const Look& look : looks) {
        testing::PanelTestModel fixture(look.language);
        if (look.loaded) {
            fixture.loaded();
        }
        MeterView view(fixture.model);
        view.setSystemAppearance(look.dark);
        fixture.settle();
        const QImage image = render(view, look.dark);
        const auto file = outputFolder() / (std::string(look.name) + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
    }
}

} // namespace
} // namespace orvane
