/*
 * Paints up to two rounded layers under the panel's content, the material first and the
 * ground-coloured tint over it, with alphas taken from the density and colours from the light or
 * dark look.
 */
#include "panel/qt/PanelBackdrop.h"

#include "panel/BackdropDensity.h"

#include <QColor>
#include <QPainter>

namespace orvane::PanelBackdrop {
namespace {

// The material's own translucency at full strength, like a popover's on a compositing desktop.
constexpr double materialOpacity = 0.78;

QColor material(bool dark)
{
    return dark ? QColor(28, 28, 30) : QColor(246, 246, 248);
}

} // namespace

QColor ground(bool dark)
{
    return dark ? QColor(38, 38, 40) : QColor(236, 236, 238);
}

void paint(QPainter& painter, const QRectF& rect, double radius, const BackdropDensity& density, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (!density.materialHidden()) {
        QColor colour = material(dark);
        // The density scales the material's own translucency: a material alpha of 1 paints at 0.78
        // and one of 0.5 at 0.39.
        colour.setAlphaF(static_cast<float>(density.materialAlpha() * materialOpacity));
        painter.setBrush(colour);
        painter.drawRoundedRect(rect, radius, radius);
    }
    QColor tint = ground(dark);
    tint.setAlphaF(static_cast<float>(density.tintAlpha()));
    painter.setBrush(tint);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace orvane::PanelBackdrop
