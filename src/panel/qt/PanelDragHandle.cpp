/*
 * Turns left-button drags into new frames for the panel window. A press records where the pointer
 * grabbed the frame, moves apply frames that keep that offset once the drag has begun, and a
 * release clears the state. Positions are compared in screen points with y up, so each one goes
 * through screenPoint first.
 */
#include "panel/qt/PanelDragHandle.h"

#include "panel/WindowMotion.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace orvane {

PanelDragHandle::PanelDragHandle(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PanelDragHandle::setStrings(const AppStrings& strings)
{
    // Set on every update: the interface language may have changed.
    setToolTip(QString::fromStdString(strings.text(InterfaceText::dragHelp)));
}

void PanelDragHandle::setTarget(PanelDragTarget changed)
{
    target = std::move(changed);
}

void PanelDragHandle::setScreenConversion(std::function<ScreenPoint(QPointF)> changed)
{
    conversion = std::move(changed);
}

ScreenPoint PanelDragHandle::screenPoint(QPointF global) const
{
    if (conversion) {
        return conversion(global);
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double height = primary ? primary->geometry().height() : 0;
    // Flips y against the primary screen's height: on a screen 1080 high, a Qt y of 100 becomes
    // 980.
    return {global.x(), height - global.y()};
}

void PanelDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (!target.usable() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const ScreenPoint point = screenPoint(event->globalPosition());
    const ScreenRect frame = target.frame();
    grabOffset = ScreenPoint {point.x - frame.x, point.y - frame.y};
    pressedAt = point;
}

void PanelDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!target.usable() || !grabOffset || !pressedAt) {
        event->ignore();
        return;
    }
    const ScreenPoint point = screenPoint(event->globalPosition());
    if (!moving) {
        // The distance is measured from the press and not from the previous move, so a slow drag
        // starts too.
        if (!WindowMotion::startsDrag(*pressedAt, point)) {
            return;
        }
        moving = true;
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        // Override cursors form a stack in Qt; the flag makes the release pop the one pushed here,
        // once.
        pushedCursor = true;
        if (target.onDragStart) {
            target.onDragStart();
        }
    }
    const ScreenRect frame = target.frame();
    // A frame at x 100 grabbed at x 130 has an offset of 30, so a pointer at 200 puts it at 170.
    // The size is read afresh on each move.
    target.applyManagedFrame({point.x - grabOffset->x, point.y - grabOffset->y, frame.width, frame.height});
}

void PanelDragHandle::mouseReleaseEvent(QMouseEvent*)
{
    if (!grabOffset) {
        return;
    }
    grabOffset.reset();
    pressedAt.reset();
    if (pushedCursor) {
        QGuiApplication::restoreOverrideCursor();
        pushedCursor = false;
    }
    if (moving) {
        // Cleared before the callback, so dragging() is already false inside onDragEnd.
        moving = false;
        if (target.onDragEnd) {
            target.onDragEnd();
        }
    }
}

} // namespace orvane
