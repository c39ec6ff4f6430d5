/*
 * Draws a filled rounded rectangle and, if the stroke is visible, its border on top.
 */
#include "panel/qt/PanelShapes.h"

#include <QPainter>

namespace orvane::PanelShapes {

void card(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke,
          double lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (stroke.alpha() > 0 && lineWidth > 0) {
        const double half = lineWidth / 2;
        // A pen is centred on its path, so the path moves in by half the line width. At width 0.5
        // and radius 10 it runs 0.25 inside the edge with radius 9.75.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, lineWidth));
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    }
    painter.restore();
}

} // namespace orvane::PanelShapes
