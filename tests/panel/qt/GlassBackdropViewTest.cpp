/*
 * Checks how GlassBackdropView derives its material and tint from one density, when it repaints,
 * and how its palette selects the dark look. The first test reads the derived values right after
 * setDensity, the second counts paint events across turns of the event loop, and the third renders
 * the view and samples pixels. Each test builds its own views, so no state passes between them.
 */
#include "panel/qt/GlassBackdropView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdlib>
#include <map>
#include <string>

namespace orvane {
namespace {

TEST(GlassBackdropViewTest, DensitySetsTheMaterialAndTheTint)
{
    struct Case
    {
        double density;
        double stored;
        double material;
        bool hidden;
        double tint;
    };
    // Up to 0.9 the material is density / 0.9 and the tint density * 0.22, so 0.45 gives 0.5 and
    // 0.099. Above 0.9 the material stays at 1 and the tint climbs linearly to 1: 0.95 is halfway
    // between 0.198 and 1.0, hence 0.599. Out-of-range densities are clamped first, so -0.5
    // behaves as 0 and 1.7 as 1.
    const Case cases[] = {
        {0, 0, 0, true, 0},          {0.45, 0.45, 0.5, false, 0.099},
        {0.9, 0.9, 1, false, 0.198}, {0.95, 0.95, 1, false, 0.599},
        {1, 1, 1, false, 1.0},       {-0.5, 0, 0, true, 0},
        {1.7, 1, 1, false, 1.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.density);
        GlassBackdropView view;
        view.setDensity(test.density);
        EXPECT_DOUBLE_EQ(view.density(), test.stored);
        EXPECT_NEAR(view.materialAlpha(), test.material, 1e-12);
        EXPECT_EQ(view.materialHidden(), test.hidden);
        EXPECT_NEAR(view.tintAlpha(), test.tint, 1e-12);
    }
}

// Counts paints, which every recomputed tint asks for.
class Paints final : public QObject
{
public:
    explicit Paints(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false lets the paint go on to the widget, so counting does not alter what it
        // draws.
        return false;
    }
};

TEST(GlassBackdropViewTest, TheSameDensityAgainRecomputesNothing)
{
    GlassBackdropView view;
    view.resize(100, 100);
    view.show();
    // The paints caused by showing must be over before the counter is installed, or they would be
    // counted too.
    QApplication::processEvents();
    Paints paints(view);
    view.setDensity(0.9);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0) << "a new backdrop is already at 0.9";
    view.setDensity(0.5);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
}

TEST(GlassBackdropViewTest, TheLookFollowsThePalette)
{
    // Rendered onto a clear ground: the corners stay clear, the rest carries the tint of the look.
    std::map<std::string, QRgb> centres;
    for (const auto& [name, window] :
         {std::pair("light", QColor(236, 236, 236)), std::pair("dark", QColor(30, 30, 32))}) {
        QWidget ground;
        ground.setAttribute(Qt::WA_TranslucentBackground);
        ground.resize(280, 200);
        auto* backdrop = new GlassBackdropView(&ground);
        QPalette look = backdrop->palette();
        look.setColor(QPalette::Window, window);
        backdrop->setPalette(look);
        backdrop->resize(ground.size());
        EXPECT_EQ(backdrop->dark(), std::string(name) == "dark");
        QPixmap picture(ground.size());
        picture.fill(Qt::transparent);
        // DrawChildren alone leaves out the ground's own background, so any alpha in the picture
        // comes from the backdrop.
        ground.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage image = picture.toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name;
        EXPECT_GT(qAlpha(image.pixel(140, 100)), 0) << name;
        centres[name] = image.pixel(140, 100);
        if (const char* folder = std::getenv("ORVANE_RENDER_DIR")) {
            image.save(QDir(folder).filePath(QStringLiteral("backdrop-%1.png").arg(name)));
        }
    }
    EXPECT_GT(qGray(centres["light"]), qGray(centres["dark"]));
}

} // namespace
} // namespace orvane
