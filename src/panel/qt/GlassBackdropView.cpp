#include "panel/qt/GlassBackdropView.h"

#include "panel/OrvaneLayout.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace orvane {
namespace {

// Up to the default opacity the material fades in and the tint stays light; above it the tint
// alone climbs to an opaque window colour.
constexpr double defaultDensity = 0.9;

double tintFor(double density)
{
    if (density <= defaultDensity) {
        return density * 0.22;
    }
    return (density - defaultDensity) / (1 - defaultDensity) * 0.802 + 0.198;
}

} // namespace

GlassBackdropView::GlassBackdropView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    applyDensity();
}

void GlassBackdropView::setDensity(double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == currentDensity) {
        return;
    }
    currentDensity = clamped;
    applyDensity();
}

QColor GlassBackdropView::tintColor() const
{
    QColor color = palette().color(QPalette::Window);
    color.setAlphaF(static_cast<float>(tint));
    return color;
}

void GlassBackdropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), OrvaneLayout::cornerRadius, OrvaneLayout::cornerRadius);
    const QColor window = palette().color(QPalette::Window);
    if (!this->window()->testAttribute(Qt::WA_TranslucentBackground)) {
        painter.fillPath(outline, window);
        return;
    }
    if (!materialHidden()) {
        QColor soft = window;
        soft.setAlphaF(static_cast<float>(materialFill * material));
        painter.fillPath(outline, soft);
    }
    painter.fillPath(outline, tintColor());
}

void GlassBackdropView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A light or dark look arrives as a new palette.
    if (event->type() == QEvent::PaletteChange) {
        updateTint();
    }
}

void GlassBackdropView::applyDensity()
{
    material = std::min(currentDensity / defaultDensity, 1.0);
    updateTint();
}

void GlassBackdropView::updateTint()
{
    tint = tintFor(currentDensity);
    update();
}

} // namespace orvane
