/*
 * Shows one content widget edge to edge, passes its size questions straight through, and answers a
 * context-menu event with a popup menu.
 */
#include "panel/qt/DragHost.h"

#include <QContextMenuEvent>
#include <QVBoxLayout>

namespace orvane {

DragHost::DragHost(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , root(rootView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
}

bool DragHost::hasHeightForWidth() const
{
    return root->hasHeightForWidth();
}

int DragHost::heightForWidth(int width) const
{
    return root->heightForWidth(width);
}

QSize DragHost::sizeHint() const
{
    return root->sizeHint();
}

void DragHost::contextMenuEvent(QContextMenuEvent* event)
{
    if (!contextualMenu) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    std::unique_ptr<QMenu> menu = contextualMenu();
    if (!menu) {
        event->ignore();
        return;
    }
    // popup() returns while the menu is still open, so a unique_ptr kept here would delete it at
    // once.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
    event->accept();
}

} // namespace orvane
