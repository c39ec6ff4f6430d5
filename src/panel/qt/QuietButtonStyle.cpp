/*
 * Follows a button's hover, press and enabled state and turns it into one highlight colour. Hover
 * and enabled changes arrive through an event filter, presses through the button's signals. A
 * change of hover or press starts that state's own animation, and its values repaint the button.
 * The button's paint event is then expected to call paintHighlight, which blends both amounts.
 */
#include "panel/qt/QuietButtonStyle.h"

#include "panel/qt/PanelInk.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <cmath>

namespace orvane {
namespace {

constexpr double highlightRadius = 5;

} // namespace

QuietButtonStyle::QuietButtonStyle(QAbstractButton* button, QSize inset)
    : QObject(button)
    , button(button)
    , reach(inset)
{
    for (QVariantAnimation* animation : {&hover, &press}) {
        // Gives currentValue a number before the first real animation, so the first fade starts
        // from 0.
        animation->setStartValue(0.0);
        animation->setEndValue(0.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, button, [button] { button->update(); });
    }
    button->setAttribute(Qt::WA_Hover);
    button->installEventFilter(this);
    connect(button, &QAbstractButton::pressed, this, [this] { setPressed(true); });
    connect(button, &QAbstractButton::released, this, [this] { setPressed(false); });
    applyEnabled();
}

void QuietButtonStyle::animate(QVariantAnimation& animation, double target, double seconds)
{
    // Read before the values below replace it, so a reversal does not jump: a pointer that leaves
    // at 0.6 fades from 0.6 to 0.
    const double from = animation.currentValue().toDouble();
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(target);
    animation.setDuration(static_cast<int>(std::lround(seconds * 1000)));
    animation.start();
}

void QuietButtonStyle::setHovered(bool value)
{
    // One entry of the pointer can bring both Enter and HoverEnter; the second must not restart
    // the fade.
    if (value != hovering) {
        hovering = value;
        animate(hover, value ? 1 : 0, hoverSeconds);
    }
}

void QuietButtonStyle::setPressed(bool value)
{
    if (value != pressing) {
        pressing = value;
        // Pressing and releasing have durations of their own.
        animate(press, value ? 1 : 0, value ? pressSeconds : releaseSeconds);
    }
}

void QuietButtonStyle::applyEnabled()
{
    if (button->isEnabled()) {
        // No effect while enabled: an opacity effect renders the button through a pixmap.
        button->setGraphicsEffect(nullptr);
        return;
    }
    // A disabled button keeps no hover highlight, even with the pointer still over it.
    setHovered(false);
    auto* effect = new QGraphicsOpacityEffect(button);
    effect->setOpacity(disabledOpacity);
    // The button owns the effect and deletes the one it replaces, so repeated calls leave a single
    // effect.
    button->setGraphicsEffect(effect);
}

bool QuietButtonStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            setHovered(button->isEnabled());
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            setHovered(false);
            break;
        case QEvent::EnabledChange:
            applyEnabled();
            break;
        default:
            break;
        }
    }
    // The events are only observed; the base class lets them go on to the button.
    return QObject::eventFilter(watched, event);
}

QColor QuietButtonStyle::highlight(const PanelEnvironment& environment) const
{
    const double hoverAlpha = PanelInk::hover(environment).alphaF() * hoverAmount();
    const double pressedAlpha = PanelInk::pressed(environment).alphaF();
    const double amount = pressAmount();
    // Moves from the hover alpha towards the pressed one. Fully hovered and half pressed gives
    // 0.07 + (0.12 - 0.07) * 0.5 = 0.095; fully pressed gives 0.12 whatever the hover amount, so
    // the two never add up.
    return environment.ink(hoverAlpha + (pressedAlpha - hoverAlpha) * amount);
}

void QuietButtonStyle::paintHighlight(QPainter& painter, const PanelEnvironment& environment) const
{
    const QColor colour = highlight(environment);
    if (colour.alpha() == 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(button->rect()), highlightRadius, highlightRadius);
    painter.restore();
}

} // namespace orvane
