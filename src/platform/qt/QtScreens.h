#pragma once

#include "platform/Screens.h"

#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

class QScreen;

namespace orvane {

// The displays as Qt knows them, converted to global screen points: y flipped against the bottom
// edge of the primary screen. The follower asks for them on every tick, so they are kept until Qt
// tells of a screen added or removed, another primary screen, or a screen's geometry or resolution
// changed, when `changed` (if given) is called. Needs the application object.
class QtScreens final : public Screens
{
public:
    explicit QtScreens(std::function<void()> changed = {});

    std::vector<ScreenInfo> screens() const override;

    static ScreenRect toScreen(const QRect& rect);
    static QRect fromScreen(const ScreenRect& rect);

private:
    // The receiver of Qt's notices, which end with it.
    QObject notices;
    mutable std::optional<std::vector<ScreenInfo>> kept;
    std::function<void()> changed;

    void watch(const QScreen* screen);
    void forget();
    std::vector<ScreenInfo> read() const;
};

} // namespace orvane
