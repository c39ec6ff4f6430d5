#include "panel/qt/GlassBackdropView.h"

#include "panel/OrvaneLayout.h"
#include "panel/qt/PanelBackdrop.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

GlassBackdropView::GlassBackdropView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlassBackdropView::setDensity(double value)
{
    const BackdropDensity wanted = BackdropDensity::clamped(value);
    if (wanted == current) {
        return;
    }
    current = wanted;
    update();
}

bool GlassBackdropView::dark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void GlassBackdropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!window()->testAttribute(Qt::WA_TranslucentBackground)) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), OrvaneLayout::cornerRadius, OrvaneLayout::cornerRadius);
        painter.fillPath(outline, palette().color(QPalette::Window));
        return;
    }
    PanelBackdrop::paint(painter, QRectF(rect()), OrvaneLayout::cornerRadius, current.density, dark());
}

void GlassBackdropView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A light or dark look arrives as a new palette.
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

} // namespace orvane
