#include "app/qt/MenuBuilder.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace orvane {
namespace {

// Qt menus have no mixed state; a short bar where the check mark goes shows "partly on".
QIcon partlyCheckedMark()
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QApplication::palette().color(QPalette::Text), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4, 8), QPointF(12, 8));
    return QIcon(pixmap);
}

// WORKAROUND: Qt only honours a menu action's shortcut when the menu hangs in a menu bar, so a
// popup menu matches its own key equivalents (Ctrl+Q while the tray menu is open).
class KeyEquivalents final : public QObject
{
public:
    explicit KeyEquivalents(QMenu* menu)
        : QObject(menu)
        , menu(menu)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* action : menu->actions()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
                menu->hide();
                action->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu* menu;
};

void fill(QMenu& menu, const std::vector<MenuRow>& rows, QObject* context, const MenuBuilder::Handler& handler)
{
    menu.setToolTipsVisible(true);
    for (const auto& row : rows) {
        if (row.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (row.submenu) {
            QMenu* submenu = menu.addMenu(QString::fromStdString(row.title));
            fill(*submenu, *row.submenu, context, handler);
            action = submenu->menuAction();
        } else {
            action = menu.addAction(QString::fromStdString(row.title));
        }
        action->setEnabled(row.enabled());
        action->setData(MenuBuilder::represented(row.represented));
        action->setProperty("tag", row.tag);
        action->setProperty("menuState", static_cast<int>(row.state));
        if (!row.toolTip.empty()) {
            action->setToolTip(QString::fromStdString(row.toolTip));
        }
        // Only a row that is on shows a check; an unchecked check box would clutter every other row.
        action->setCheckable(row.state == MenuState::on);
        action->setChecked(row.state == MenuState::on);
        if (row.state == MenuState::mixed) {
            action->setIcon(partlyCheckedMark());
            action->setIconVisibleInMenu(true);
        }
        if (!row.key.empty()) {
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(row.key).toUpper()));
        }
        if (row.action != MenuAction::none) {
            QObject::connect(action, &QAction::triggered, context,
                             [handler, chosen = row.action, action] { handler(chosen, action->data()); });
        }
    }
}

} // namespace

QMenu* MenuBuilder::build(const std::vector<MenuRow>& rows, QObject* context, const Handler& handler)
{
    auto* menu = new QMenu;
    fill(*menu, rows, context, handler);
    menu->installEventFilter(new KeyEquivalents(menu));
    return menu;
}

QAction* MenuBuilder::tagged(const QMenu& menu, int tag)
{
    for (QAction* action : menu.actions()) {
        if (action->property("tag").toInt() == tag && tag != 0) {
            return action;
        }
    }
    return nullptr;
}

QVariant MenuBuilder::represented(const MenuRow::Represented& value)
{
    if (const auto* number = std::get_if<std::uint32_t>(&value)) {
        return QVariant::fromValue(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return QString::fromStdString(*text);
    }
    return {};
}

} // namespace orvane
