/*
 * Paints a small round status light from the last status and environment given to display(). The
 * colour is worked out at paint time, so those two values are the whole state.
 */
#include "panel/qt/StatusDot.h"

#include <QPainter>

namespace orvane {
namespace {

constexpr double dot = 6;
constexpr double halo = 10;
constexpr double haloOpacity = 0.22;

} // namespace

StatusDot::StatusDot(QWidget* parent)
    : QWidget(parent)
{
    // The widget is sized for the halo even when idle, so a status change never shifts the layout;
    // the 6-point dot keeps 2 points free on each side.
    setFixedSize(static_cast<int>(halo), static_cast<int>(halo));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusDot::display(Status status, const PanelEnvironment& changed)
{
    // Repeated calls with the same values cost no repaint.
    if (status != current || !(changed == environment)) {
        current = status;
        environment = changed;
        update();
    }
}

QColor StatusDot::colour() const
{
    switch (current) {
    case Status::loading:
        return QColor(255, 149, 0);
    case Status::running:
        return QColor(52, 199, 89);
    case Status::idle:
        break;
    }
    return environment.color(InkRole::secondary);
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    QColor colour = this->colour();
    if (current != Status::idle) {
        QColor glow = colour;
        // Scales the colour's own alpha, so an opaque orange gives a halo at 0.22.
        glow.setAlphaF(static_cast<float>(colour.alphaF() * haloOpacity));
        painter.setBrush(glow);
        painter.drawEllipse(centre, halo / 2, halo / 2);
    }
    // Painted after the halo so the dot stays solid on top of it.
    painter.setBrush(colour);
    painter.drawEllipse(centre, dot / 2, dot / 2);
}

} // namespace orvane
