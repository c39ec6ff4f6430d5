#pragma once

#include "platform/Screens.h"

#include <QRect>

namespace orvane {

// The displays as Qt knows them, converted to global screen points: y flipped against the bottom
// edge of the primary screen.
class QtScreens final : public Screens
{
public:
    std::vector<ScreenInfo> screens() const override;

    static ScreenRect toScreen(const QRect& rect);
    static QRect fromScreen(const ScreenRect& rect);
};

} // namespace orvane
