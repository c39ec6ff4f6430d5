#include "panel/qt/Hairline.h"

#include "panel/qt/PanelInk.h"

#include <QPainter>

namespace orvane {

Hairline::Hairline(QWidget* parent)
    : QWidget(parent)
{
    // Layouts place whole points; the rule itself is drawn half a point tall at the top.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::setEnvironment(const PanelEnvironment& changed)
{
    environment = changed;
    update();
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 0.5), PanelInk::hairline(environment));
}

} // namespace orvane
