/*
 * Keeps one clamped density and repaints when it or the palette changes. Each paint asks
 * GlassPanel for the window's surface: an opaque one gets a plain ground fill, any other the
 * rounded backdrop at a density adjusted to it.
 */
#include "panel/qt/GlassBackdropView.h"

#include "panel/OrvaneLayout.h"
#include "panel/qt/GlassPanel.h"
#include "panel/qt/PanelBackdrop.h"

#include <QEvent>
#include <QPainter>

namespace orvane {

GlassBackdropView::GlassBackdropView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlassBackdropView::setDensity(double value)
{
    const BackdropDensity wanted = BackdropDensity::clamped(value);
    // Compared after clamping, so going from 1.0 to 1.4 repaints nothing.
    if (wanted == current) {
        return;
    }
    current = wanted;
    update();
}

bool GlassBackdropView::dark() const
{
    // Lightness runs from 0 to 255: 127 is dark, 128 is light.
    return palette().color(QPalette::Window).lightness() < 128;
}

void GlassBackdropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const BackdropSurface surface = GlassPanel::surfaceOf(*this);
    if (surface == BackdropSurface::opaque) {
        // The mask rounds the window; every pixel inside it is opaque.
        painter.fillRect(rect(), PanelBackdrop::ground(dark()));
        return;
    }
    PanelBackdrop::paint(painter, QRectF(rect()), OrvaneLayout::cornerRadius,
                         BackdropDensity::shown(current.density, surface), dark());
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
