#pragma once

#include "model/AppStrings.h"
#include "panel/qt/PanelDragTarget.h"
#include "platform/ScreenPoint.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace orvane {

// An invisible grip laid over the header through which the user moves the panel: an open hand
// under the pointer, a closed hand while dragging; a press becomes a drag only after 4 points.
class PanelDragHandle final : public QWidget
{
public:
    explicit PanelDragHandle(QWidget* parent = nullptr);

    void setStrings(const AppStrings& strings);
    void setTarget(PanelDragTarget target);
    // Turns a global Qt position (y down) into screen points (y up); the primary screen's height
    // unless a test sets another.
    void setScreenConversion(std::function<ScreenPoint(QPointF)> conversion);

    bool dragging() const { return moving; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ScreenPoint screenPoint(QPointF global) const;

    PanelDragTarget target;
    std::function<ScreenPoint(QPointF)> conversion;
    std::optional<ScreenPoint> grabOffset;
    std::optional<ScreenPoint> pressedAt;
    bool moving = false;
    bool pushedCursor = false;
};

} // namespace orvane
