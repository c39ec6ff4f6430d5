/*
 * Gives the screens in coordinates whose y grows upwards from the primary screen's bottom edge,
 * and keeps the list between calls. The Qt notices connected here lead to forget, which empties
 * the kept list before calling back, so a screens call made from within the callback already reads
 * Qt anew. The two conversions look up the primary screen each time and do not use the kept list.
 */
#include "platform/qt/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace orvane {
namespace {

// Qt's y of the primary screen's bottom edge, where our y is 0.
int primaryBottom()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return 0;
    }
    const QRect geometry = primary->geometry();
    // Not QRect::bottom(), which is one less than y plus height.
    return geometry.y() + geometry.height();
}

} // namespace

QtScreens::QtScreens(std::function<void()> changed)
    : changed(std::move(changed))
{
    const auto forget = [this] { this->forget(); };
    QObject::connect(qApp, &QGuiApplication::screenAdded, &notices, [this](const QScreen* screen) {
        // Without this, later changes to the added screen's geometry would leave the kept list
        // stale.
        watch(screen);
        this->forget();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &notices, forget);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, &notices, forget);
    for (const QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

void QtScreens::forget()
{
    kept.reset();
    if (changed) {
        changed();
    }
}

void QtScreens::watch(const QScreen* screen)
{
    const auto forget = [this] { this->forget(); };
    QObject::connect(screen, &QScreen::geometryChanged, &notices, forget);
    QObject::connect(screen, &QScreen::availableGeometryChanged, &notices, forget);
    // The device pixel ratio follows the logical resolution.
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &notices, forget);
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, &notices, forget);
}

std::vector<ScreenInfo> QtScreens::screens() const
{
    if (!kept) {
        kept = read();
    }
    return *kept;
}

std::vector<ScreenInfo> QtScreens::read() const
{
    std::vector<ScreenInfo> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto describe = [](const QScreen* screen) {
        return ScreenInfo {toScreen(screen->geometry()), toScreen(screen->availableGeometry()),
                           screen->devicePixelRatio()};
    };
    if (primary != nullptr) {
        // The primary screen comes first whatever its place in Qt's list; the loop skips it so it
        // is not listed twice.
        result.push_back(describe(primary));
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            result.push_back(describe(screen));
        }
    }
    return result;
}

ScreenRect QtScreens::toScreen(const QRect& rect)
{
    // The y given is that of the lower edge: with the primary bottom at 1080, a Qt rectangle at y
    // 100, 200 high, gets 1080 - 300 = 780.
    return {static_cast<double>(rect.x()), static_cast<double>(primaryBottom() - (rect.y() + rect.height())),
            static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

QRect QtScreens::fromScreen(const ScreenRect& rect)
{
    // Widget geometry is in whole points; the follower hands over pixel-aligned frames.
    const int width = static_cast<int>(std::lround(rect.width));
    const int height = static_cast<int>(std::lround(rect.height));
    const int x = static_cast<int>(std::lround(rect.x));
    // Undoes toScreen, using the rounded height: 1080 - 780 - 200 gives back 100.
    const int y = primaryBottom() - static_cast<int>(std::lround(rect.y)) - height;
    return {x, y, width, height};
}

} // namespace orvane
