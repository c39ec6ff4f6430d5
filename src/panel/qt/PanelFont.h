#pragma once

#include "host/HostTypography.h"
#include "platform/FontDescription.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace orvane::PanelFont {

// The Qt font for a description: faces that came as font data are registered with Qt once, a
// variable face's weight goes through the named instance Qt picks for the weight (Qt 6.4 sets no
// variation axes), and the size is in points of the panel, which are logical pixels.
QFont font(const FontDescription& description);
// The system interface font.
QFont systemFont(double size, FontWeight weight);

// Whether the description asks for monospaced digits. Qt 6.4 cannot switch on "tnum", so such
// texts draw each digit centred in a cell as wide as the widest digit.
bool monospacedDigits(const FontDescription& description);
double digitCell(const QFontMetricsF& metrics);
bool isDigit(const QString& character);

} // namespace orvane::PanelFont
