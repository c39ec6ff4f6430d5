#pragma once

#include "host/HostTypography.h"

#include <QColor>
#include <string>

namespace orvane {

// The three text colours of the panel: all one colour at falling opacities.
enum class InkRole { primary, secondary, tertiary };

// What every panel view draws with, handed down the widget tree explicitly rather than read from
// globals: the language's locale, the host's fonts, the light or dark look and the motion switches.
struct PanelEnvironment
{
    // "zh_CN" or "en_US", as the interface texts choose it.
    std::string locale = "en_US";
    HostTypography typography = HostTypography::system();
    bool dark = false;
    // Off in the panel's measuring copy: texts then appear at once in their final form.
    bool textAnimationsEnabled = true;
    // The desktop's reduce-motion setting: changes only fade, nothing blurs or moves.
    bool reduceMotion = false;
    // The drop shadow under the panel's texts and symbols, one point down: it grows as the backdrop
    // clears, so the content stays legible over whatever lies behind a transparent panel.
    double shadowOpacity = 0;

    // Black on a light look, white on a dark one; every tint of the panel derives from it.
    QColor primary() const { return dark ? QColor(255, 255, 255) : QColor(0, 0, 0); }
    QColor ink(double opacity) const
    {
        QColor colour = primary();
        colour.setAlphaF(static_cast<float>(opacity));
        return colour;
    }
    QColor color(InkRole role) const
    {
        switch (role) {
        case InkRole::primary:
            return primary();
        case InkRole::secondary:
            return ink(0.5);
        case InkRole::tertiary:
            return ink(0.26);
        }
        return primary();
    }

    // The shadow of something drawn in `colour`: a fainter ink casts a fainter shadow.
    QColor shadow(const QColor& colour) const
    {
        QColor cast(0, 0, 0);
        cast.setAlphaF(static_cast<float>(shadowOpacity * colour.alphaF()));
        return cast;
    }

    bool operator==(const PanelEnvironment&) const = default;
};

} // namespace orvane
