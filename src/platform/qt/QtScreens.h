#pragma once

#include "platform/Screens.h"

#include <QObject>
#include <QRect>
#include <optional>

class QScreen;

namespace orvane {

// The displays as Qt knows them, converted to global screen points: y flipped against the bottom
// edge of the primary screen. The follower asks for them on every tick, so they are kept until Qt
// tells of a screen added or removed, another primary screen, or a screen's geometry or resolution
// changed. Needs the application object.
class QtScreens final : public Screens
{
public:
    QtScreens();

    std::vector<ScreenInfo> screens() const override;

    static ScreenRect toScreen(const QRect& rect);
    static QRect fromScreen(const ScreenRect& rect);

private:
    // The receiver of Qt's notices, which end with it.
    QObject notices;
    mutable std::optional<std::vector<ScreenInfo>> kept;

    void watch(const QScreen* screen);
    std::vector<ScreenInfo> read() const;
};

} // namespace orvane
