#pragma once

#include <QRectF>

class QPainter;

namespace orvane::PanelBackdrop {

// The panel's translucent backdrop as the content draws it under itself: a material of the window
// background colour faded in with the opacity, and the tint over it, with the numbers of
// BackdropDensity. Blur behind the window is the compositor's, not ours.
void paint(QPainter& painter, const QRectF& rect, double radius, double opacity, bool dark);

} // namespace orvane::PanelBackdrop
