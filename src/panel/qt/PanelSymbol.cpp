/*
 * Draws symbols, chosen by name, as vector paths. The path builders work in a unit square, and
 * draw scales the painter so that this square covers the given box. Pen widths are scaled along
 * with it, so they are fractions of the box and not pixels. A name that matches no branch draws
 * nothing.
 */
#include "panel/qt/PanelSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvane::PanelSymbol {
namespace {

// Paths in a unit square (0...1 both ways, y down), stroked unless said otherwise.
QPainterPath chartBars()
{
    QPainterPath path;
    path.moveTo(0.05, 0.95);
    path.lineTo(0.95, 0.95);
    path.moveTo(0.22, 0.78);
    path.lineTo(0.22, 0.55);
    path.moveTo(0.5, 0.78);
    path.lineTo(0.5, 0.12);
    path.moveTo(0.78, 0.78);
    path.lineTo(0.78, 0.38);
    return path;
}

QPainterPath link()
{
    // Two links of a chain, each stroked whole so they read as interlocked.
    QPainterPath links;
    // The first link ends at x 0.08 and the second begins at -0.08, so they overlap by 0.16 around
    // the origin.
    links.addRoundedRect(QRectF(-0.5, -0.17, 0.58, 0.34), 0.17, 0.17);
    links.addRoundedRect(QRectF(-0.08, -0.17, 0.58, 0.34), 0.17, 0.17);
    QTransform turn;
    // QTransform applies the operation added last first: the links turn about the origin, their
    // common middle, and only then move to the centre of the unit square.
    turn.translate(0.5, 0.5);
    turn.rotate(-45);
    return turn.map(links);
}

QPainterPath handDraw()
{
    // A free stroke with a pen at its end: the panel moves where the hand puts it.
    QPainterPath path;
    path.moveTo(0.05, 0.8);
    path.cubicTo(0.2, 0.45, 0.35, 1.0, 0.5, 0.7);
    path.cubicTo(0.6, 0.5, 0.7, 0.55, 0.72, 0.55);
    path.moveTo(0.62, 0.45);
    path.lineTo(0.88, 0.12);
    path.lineTo(0.98, 0.2);
    path.lineTo(0.72, 0.53);
    path.closeSubpath();
    return path;
}

QPainterPath arrowCounterclockwise()
{
    QPainterPath path;
    path.arcMoveTo(QRectF(0.1, 0.12, 0.8, 0.8), 120);
    // Angles grow counterclockwise in Qt, so the negative sweep runs clockwise from 120 to 180
    // degrees the long way round and leaves a gap of 60 at the upper left.
    path.arcTo(QRectF(0.1, 0.12, 0.8, 0.8), 120, -300);
    // The arc's first point, about (0.3, 0.17), where the two strokes of the arrowhead meet.
    const QPointF start = path.pointAtPercent(0);
    path.moveTo(start + QPointF(-0.05, -0.24));
    path.lineTo(start);
    path.lineTo(start + QPointF(0.25, -0.06));
    return path;
}

QPainterPath xmark()
{
    QPainterPath path;
    path.moveTo(0.18, 0.18);
    path.lineTo(0.82, 0.82);
    path.moveTo(0.82, 0.18);
    path.lineTo(0.18, 0.82);
    return path;
}

QPainterPath chevronDown()
{
    QPainterPath path;
    path.moveTo(0.12, 0.32);
    path.lineTo(0.5, 0.7);
    path.lineTo(0.88, 0.32);
    return path;
}

double strokeFor(FontWeight weight)
{
    // The heaviest weights are tested first. On a box of 10 pixels a width of 0.15 makes a line of
    // 1.5 pixels.
    if (weight >= FontWeight::semibold) {
        return 0.15;
    }
    return weight >= FontWeight::medium ? 0.13 : 0.11;
}

} // namespace

double extent(double fontSize)
{
    // Rounds to the nearest half: a font size of 13 gives 10.66, which becomes 10.5.
    return std::round(fontSize * 0.82 * 2) / 2;
}

void draw(QPainter& painter, std::string_view name, const QRectF& box, const QColor& colour, FontWeight weight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width(), box.height());
    QPen pen(colour, strokeFor(weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name == "chart.bar.xaxis") {
        pen.setWidthF(strokeFor(weight) * 1.5);
        painter.setPen(pen);
        painter.drawPath(chartBars());
    } else if (name == "link") {
        painter.drawPath(link());
    } else if (name == "hand.draw") {
        painter.drawPath(handDraw());
    } else if (name == "circle.lefthalf.filled") {
        const QRectF circle(0.08, 0.08, 0.84, 0.84);
        painter.drawEllipse(circle);
        QPainterPath half;
        half.moveTo(0.5, 0.08);
        // From the top, 180 degrees counterclockwise is the left half; closing the path adds the
        // straight edge down the middle.
        half.arcTo(circle, 90, 180);
        half.closeSubpath();
        painter.fillPath(half, colour);
    } else if (name == "arrow.counterclockwise") {
        painter.drawPath(arrowCounterclockwise());
    } else if (name == "xmark") {
        painter.drawPath(xmark());
    } else if (name == "chevron.down") {
        painter.drawPath(chevronDown());
    }
    painter.restore();
}

} // namespace orvane::PanelSymbol
