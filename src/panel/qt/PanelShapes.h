#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace orvane::PanelShapes {

// A rounded rectangle filled and, over it, its border stroked inside its edge: cards, the opacity
// row and the panel outline.
void card(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke,
          double lineWidth = 0.5);

} // namespace orvane::PanelShapes
