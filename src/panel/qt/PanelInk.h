#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QColor>

namespace orvane::PanelInk {

// Faint tints of the primary colour, so the panel follows its light or dark look with no colours of
// its own: black tints on a light panel, white tints on a dark one.
inline QColor cardFill(const PanelEnvironment& environment)
{
    return environment.ink(0.045);
}
inline QColor cardStroke(const PanelEnvironment& environment)
{
    return environment.ink(0.07);
}
inline QColor hairline(const PanelEnvironment& environment)
{
    return environment.ink(0.09);
}
inline QColor hover(const PanelEnvironment& environment)
{
    return environment.ink(0.07);
}
inline QColor pressed(const PanelEnvironment& environment)
{
    return environment.ink(0.12);
}

} // namespace orvane::PanelInk
