#include "model/MeterModel.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/GlassPanel.h"
#include "panel/qt/MeterContent.h"
#include "panel/qt/MeterView.h"
#include "panel/qt/ModelUsageRow.h"
#include "panel/qt/PanelBackdrop.h"
#include "panel/qt/PanelTestModel.h"
#include "panel/qt/SpeedReading.h"
#include "panel/qt/TokenCount.h"
#include "panel/qt/UsageDayButton.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace orvane {
namespace {

constexpr int density = 2;

struct Look
{
    const char* name;
    const char* language;
    bool dark;
    bool loaded;
};

const Look looks[] {
    {"light-en-loading", "en", false, false},      {"light-en", "en", false, true},
    {"dark-en-loading", "en", true, false},        {"dark-en", "en", true, true},
    {"light-zh-loading", "zh-Hans", false, false}, {"light-zh", "zh-Hans", false, true},
    {"dark-zh-loading", "zh-Hans", true, false},   {"dark-zh", "zh-Hans", true, true},
};

// The panel as a person sees it, once everything has settled: drawn over a plain desktop colour
// at twice the density.
QImage render(MeterView& view, bool dark)
{
    view.resize(view.sizeHint());
    view.show();
    // Rows may come and go while the view settles, so the texts are looked up on every check.
    // ChangingText declares no signals, so it is told apart by its C++ type, not by Qt's.
    const auto settled = [&view] {
        const auto widgets = view.findChildren<QWidget*>();
        return std::none_of(widgets.begin(), widgets.end(), [](QWidget* widget) {
            const auto* text = dynamic_cast<const ChangingText*>(widget);
            return text && text->changing();
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 5000));
    QImage image(view.size() * density, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(dark ? QColor(52, 56, 66) : QColor(200, 208, 220));
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

// What the pixels of one widget's place say: how many stand out from the place's own background
// (its most common colour), and whether those are lighter or darker than it.
struct Ink
{
    int pixels = 0;
    int lighter = 0;
};

Ink inkOf(const QImage& image, const QWidget& widget, const QWidget& view)
{
    const QRect place(widget.mapTo(&view, QPoint()) * density, widget.size() * density);
    std::map<QRgb, int> counts;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto background = std::max_element(counts.begin(), counts.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
    const int base = qGray(background->first);
    Ink ink;
    for (const auto& [colour, count] : counts) {
        const int difference = qGray(colour) - base;
        if (std::abs(difference) > 60) {
            ink.pixels += count;
            ink.lighter += difference > 0 ? count : 0;
        }
    }
    return ink;
}

std::filesystem::path outputFolder()
{
    const char* chosen = std::getenv("ORVANE_PANEL_IMAGES");
    return chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path() / "orvane-panel-images";
}

void PrintTo(const Look& look, std::ostream* stream)
{
    *stream << look.name;
}

class MeterViewRenderTest : public ::testing::TestWithParam<Look>
{
};

TEST_P(MeterViewRenderTest, EveryTextIsDrawnInThePanelsInk)
{
    const Look& look = GetParam();
    testing::PanelTestModel fixture(look.language);
    if (look.loaded) {
        fixture.loaded();
    }
    MeterView view(fixture.model);
    view.setSystemAppearance(look.dark);
    fixture.settle();
    const QImage image = render(view, look.dark);
    std::filesystem::create_directories(outputFolder());
    const auto file = outputFolder() / (std::string(look.name) + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;

    const MeterContent& content = *view.presentedContent();
    EXPECT_EQ(image.width(), 280 * density);
    std::vector<std::pair<const char*, const QWidget*>> texts {
        {"agent", content.agentName()},
        {"run label", content.runLabel()},
        {"speed title", content.speedReading()->titleText()},
        {"speed", content.speedReading()->valueText()},
        {"thread total", content.threadTokens()},
        {"day title", content.dayButton()->titleText()},
        {"day total", content.dayTokens()},
        {"models title", content.modelsDayButton()->titleText()},
    };
    if (look.loaded) {
        for (const ModelUsageRow* row : content.modelRows()) {
            texts.emplace_back("model tokens", row->tokens());
        }
        EXPECT_EQ(content.modelRows().size(), 3u);
        EXPECT_EQ(content.dayTokens()->shownText(), "492.1K");
    } else {
        texts.emplace_back("empty list", content.emptyLabel());
    }
    for (const auto& [name, widget] : texts) {
        const Ink ink = inkOf(image, *widget, view);
        EXPECT_GT(ink.pixels, 10) << name << " is drawn";
        // Tints derive from the primary colour: white on a dark panel, black on a light one.
        EXPECT_EQ(ink.lighter, look.dark ? ink.pixels : 0) << name;
    }
    // Nothing of the column spills over the panel's edge.
    const QRect last = content.modelsDayButton()->geometry();
    EXPECT_LE(last.bottom(), content.height());
}

// Without a compositor the panel is drawn opaque: its ground is the dark look's own backdrop
// colour whatever the opacity, never the toolkit's light window colour shining through.
TEST(MeterViewRenderTest, DarkWithoutACompositorTheGroundIsTheLooksAtEveryOpacity)
{
    testing::PanelTestModel fixture("en");
    fixture.loaded();
    GlassPanel panel(nullptr, nullptr);
    auto* view = new MeterView(fixture.model);
    view->setSystemAppearance(true);
    panel.setContentView(view);
    panel.resize(280, view->sizeHint().height());
    panel.show();
    ASSERT_EQ(panel.surface(), BackdropSurface::opaque);
    for (double opacity : {0.0, 0.45, 0.9}) {
        fixture.model->setBackgroundOpacity(opacity);
        fixture.settle();
        const QImage image = panel.grab().toImage();
        // The middle of the bottom padding and of the gap between the header and the speed card.
        for (const QPoint at : {QPoint(140, image.height() - 6), QPoint(140, 40)}) {
            EXPECT_EQ(QColor(image.pixel(at)), PanelBackdrop::ground(true)) << opacity << " at " << at.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, MeterViewRenderTest, ::testing::ValuesIn(looks), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
} // namespace orvane
