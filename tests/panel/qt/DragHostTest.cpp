/*
 * Sends right clicks to a DragHost to check that its menu comes from the contextualMenu callback
 * on every click, then checks that the host takes its height for a width from the view it wraps.
 */
#include "panel/qt/DragHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>

namespace orvane {
namespace {

void rightClick(QWidget& widget)
{
    // Global coordinates are mapped from the same local point (10, 10), and sendEvent delivers at
    // once, so callers can look for the popup right after this returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), widget.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&widget, &event);
}

TEST(DragHostTest, EachRightClickBuildsTheMenuAnew)
{
    DragHost host(new QLabel(QStringLiteral("content")));
    host.resize(280, 100);
    host.show();

    rightClick(host);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu without a builder";

    int built = 0;
    host.contextualMenu = [&] {
        ++built;
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Quit"));
        return menu;
    };
    rightClick(host);
    auto* first = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(first, nullptr);
    // The first menu must be gone before the next click, or activePopupWidget could still return
    // it.
    first->close();
    QApplication::processEvents();
    rightClick(host);
    auto* second = QApplication::activePopupWidget();
    EXPECT_EQ(built, 2);
    ASSERT_NE(second, nullptr);
    second->close();
}

TEST(DragHostTest, MeasuresItsRootView)
{
    auto* label = new QLabel(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    label->setWordWrap(true);
    DragHost host(label);
    EXPECT_TRUE(host.hasHeightForWidth());
    EXPECT_EQ(host.heightForWidth(280), label->heightForWidth(280));
    EXPECT_EQ(host.rootView(), label);
}

} // namespace
} // namespace orvane
