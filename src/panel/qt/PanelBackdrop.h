#pragma once

#include "panel/BackdropDensity.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace orvane::PanelBackdrop {

// The panel's translucent backdrop as the content draws it under itself: a material of the window
// background colour faded in with the density, and the tint over it, with the numbers of
// BackdropDensity. Blur behind the window is the compositor's, not ours.
void paint(QPainter& painter, const QRectF& rect, double radius, const BackdropDensity& density, bool dark);
// The look's own backdrop colour, which the backdrop reaches at full density: the ground of a
// panel drawn opaque.
QColor ground(bool dark);

} // namespace orvane::PanelBackdrop
