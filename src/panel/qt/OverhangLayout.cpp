#include "panel/qt/OverhangLayout.h"

#include <QWidget>
#include <QWidgetItem>

namespace orvane {

OverhangLayout::OverhangLayout(QWidget* widget, QMargins overhang)
    : overhang(overhang)
{
    setContentsMargins(0, 0, 0, 0);
    addWidget(widget);
}

OverhangLayout::~OverhangLayout() = default;

void OverhangLayout::addItem(QLayoutItem* added)
{
    item.reset(added);
}

int OverhangLayout::count() const
{
    return item ? 1 : 0;
}

QLayoutItem* OverhangLayout::itemAt(int index) const
{
    return index == 0 ? item.get() : nullptr;
}

QLayoutItem* OverhangLayout::takeAt(int index)
{
    return index == 0 ? item.release() : nullptr;
}

QSize OverhangLayout::sizeHint() const
{
    if (!item) {
        return {};
    }
    return (item->sizeHint().shrunkBy(overhang)).expandedTo(QSize(0, 0));
}

QSize OverhangLayout::minimumSize() const
{
    if (!item) {
        return {};
    }
    return (item->minimumSize().shrunkBy(overhang)).expandedTo(QSize(0, 0));
}

Qt::Orientations OverhangLayout::expandingDirections() const
{
    return item ? item->expandingDirections() : Qt::Orientations();
}

void OverhangLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // WORKAROUND: a widget item keeps its widget inside the parent's rectangle, which would take the
    // overhang back at a parent's edge; the widget is placed directly instead.
    if (item && item->widget() && !item->widget()->isHidden()) {
        item->widget()->setGeometry(rect.marginsAdded(overhang));
    }
}

} // namespace orvane
