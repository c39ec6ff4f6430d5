/*
 * Paints three bars above a baseline, afresh for each listed pixel size, so that Qt can pick a
 * pixmap near the size wanted rather than stretch a single one.
 */
#include "app/qt/StatusIcon.h"

#include <QPainter>
#include <QPixmap>

namespace orvane {
namespace {

QPixmap drawn(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16-unit grid; the colours read on light and dark panels alike.
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4c, 0x9a, 0xff));
    const qreal heights[] = {5, 10, 7.5};
    for (int bar = 0; bar < 3; ++bar) {
        // y grows downwards, so subtracting the height stands each bar on y = 13; left edges fall
        // at 2.5, 6.5 and 10.5, leaving one-unit gaps.
        painter.drawRoundedRect(QRectF(2.5 + bar * 4, 13 - heights[bar], 3, heights[bar]), 0.8, 0.8);
    }
    painter.setPen(QPen(QColor(0x9a, 0xa3, 0xad), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(1.2, 14.3), QPointF(14.8, 14.3));
    return pixmap;
}

} // namespace

QIcon StatusIcon::barChart()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(drawn(size));
    }
    return icon;
}

} // namespace orvane
