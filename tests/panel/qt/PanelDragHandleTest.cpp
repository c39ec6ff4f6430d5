/*
 * Sends synthetic mouse events to a drag handle and records what it asks of its panel.
 * DraggedPanel plays the panel: the handle reads the frame through one callback and writes it back
 * through another, so an applied frame is what the next read returns, while two counters note
 * where drags start and end. The tests take a press that stays under the drag threshold, a whole
 * drag, and a handle that was given no target.
 */
#include "panel/qt/PanelDragHandle.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

namespace orvane {
namespace {

// A panel at (100, 500) 280 × 300 in screen points; Qt positions map straight onto screen points
// with y flipped on a 1000-point screen.
struct DraggedPanel
{
    DraggedPanel()
    {
        handle.resize(200, 20);
        handle.setScreenConversion([](QPointF global) { return ScreenPoint {global.x(), 1000 - global.y()}; });
        PanelDragTarget target;
        // The callbacks capture this. It stays valid because the fixture holds a widget, which can
        // be neither copied nor moved.
        target.frame = [this] { return frame; };
        target.applyManagedFrame = [this](const ScreenRect& applied) {
            frame = applied;
            frames.push_back(applied);
        };
        target.onDragStart = [this] { ++starts; };
        target.onDragEnd = [this] { ++ends; };
        handle.setTarget(target);
        handle.show();
    }

    // Moves the pointer to a position of the handle with the button held.
    void moveTo(QPoint point)
    {
        // A move has no button of its own, so the held left button goes into the set of pressed
        // buttons instead.
        QMouseEvent event(QEvent::MouseMove, point, handle.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&handle, &event);
    }

    PanelDragHandle handle;
    ScreenRect frame {100, 500, 280, 300};
    std::vector<ScreenRect> frames;
    int starts = 0;
    int ends = 0;
};

TEST(PanelDragHandleTest, APressThatMovesLessThanFourPointsIsNoDrag)
{
    DraggedPanel panel;
    QTest::mousePress(&panel.handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    panel.moveTo(QPoint(12, 12));
    // From the press at (10, 10), the first move is about 2.8 points away and this one exactly 3,
    // both short of four.
    panel.moveTo(QPoint(10, 13));
    QTest::mouseRelease(&panel.handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 13));
    EXPECT_EQ(panel.starts, 0);
    EXPECT_EQ(panel.ends, 0);
    EXPECT_TRUE(panel.frames.empty());
    EXPECT_EQ(panel.handle.cursor().shape(), Qt::OpenHandCursor);
}

TEST(PanelDragHandleTest, ADragMovesThePanelWithThePointerAndEndsOnRelease)
{
    DraggedPanel panel;
    const QPoint pressed(10, 10);
    QTest::mousePress(&panel.handle, Qt::LeftButton, Qt::NoModifier, pressed);
    panel.moveTo(QPoint(30, 10));
    EXPECT_EQ(panel.starts, 1);
    EXPECT_TRUE(panel.handle.dragging());
    panel.moveTo(QPoint(50, 40));
    // Both moves apply a frame, the one that starts the drag included. The distance counts from
    // the press, so the points spent crossing the threshold are not lost.
    ASSERT_EQ(panel.frames.size(), 2u);
    // 40 points right and 30 down on screen: y grows upwards.
    EXPECT_EQ(panel.frames.back(), (ScreenRect {140, 470, 280, 300}));
    QTest::mouseRelease(&panel.handle, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_EQ(panel.ends, 1);
    EXPECT_FALSE(panel.handle.dragging());
    // An override cursor covers the whole application, so one left set would outlast the drag.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(PanelDragHandleTest, AHandleWithoutAPanelIgnoresThePointer)
{
    PanelDragHandle handle;
    handle.resize(100, 20);
    handle.show();
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // 50 points is far past the threshold, so only the missing target keeps this from being a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 10), handle.mapToGlobal(QPointF(60, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&handle, &move);
    EXPECT_FALSE(handle.dragging());
}

} // namespace
} // namespace orvane
