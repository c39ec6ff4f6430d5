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
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <optional>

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

enum class RowKind { separator, submenu, plain };

RowKind kindOf(const MenuRow& row)
{
    return row.separator ? RowKind::separator : row.submenu ? RowKind::submenu : RowKind::plain;
}

RowKind kindOf(const QAction& action)
{
    return action.isSeparator() ? RowKind::separator : action.menu() ? RowKind::submenu : RowKind::plain;
}

// What every menu of ours carries: the handler of its rows, the rows a closed submenu is to show
// when it opens, its key equivalents and its place on the screen.
class MenuCompanion final : public QObject
{
public:
    MenuCompanion(QMenu* menu, QObject* context, MenuBuilder::Handler handler)
        : QObject(menu)
        , menu(menu)
        , context(context)
        , handler(std::move(handler))
    {
        menu->setToolTipsVisible(true);
        menu->installEventFilter(this);
        // Qt asks for the size after this signal, so rows taken here are measured.
        connect(menu, &QMenu::aboutToShow, this, [this] { showPending(); });
    }

    static MenuCompanion& of(const QMenu& menu)
    {
        for (QObject* child : menu.children()) {
            if (auto* companion = dynamic_cast<MenuCompanion*>(child)) {
                return *companion;
            }
        }
        // Only menus that build() made are updated.
        std::abort();
    }

    // Shown at once while the menu is open, else when it next opens.
    void setRows(std::vector<MenuRow> rows)
    {
        pending = std::move(rows);
        if (menu->isVisible()) {
            showPending();
        }
    }

    void show(const std::vector<MenuRow>& rows)
    {
        pending.reset();
        const auto actions = menu->actions();
        const bool samePlaces = static_cast<std::size_t>(actions.size()) == rows.size()
            && std::equal(rows.begin(), rows.end(), actions.begin(),
                          [](const MenuRow& row, const QAction* action) { return kindOf(row) == kindOf(*action); });
        if (!samePlaces) {
            clear();
            for (const auto& row : rows) {
                add(row);
            }
        }
        for (qsizetype index = 0; index < menu->actions().size(); ++index) {
            apply(rows[static_cast<std::size_t>(index)], *menu->actions()[index]);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == menu && event->type() == QEvent::Resize && menu->isVisible()) {
            keepOnScreen(static_cast<QResizeEvent*>(event)->oldSize());
        }
        if (watched == menu && event->type() == QEvent::KeyPress
            && chooseKeyEquivalent(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu* menu;
    QPointer<QObject> context;
    MenuBuilder::Handler handler;
    std::optional<std::vector<MenuRow>> pending;

    void showPending()
    {
        if (pending) {
            const std::vector<MenuRow> rows = std::move(*pending);
            show(rows);
        }
    }

    void clear()
    {
        for (QAction* action : menu->actions()) {
            // Submenus are children of this menu; clear() only drops their actions.
            if (QMenu* submenu = action->menu()) {
                submenu->deleteLater();
            }
        }
        menu->clear();
    }

    void add(const MenuRow& row)
    {
        if (row.separator) {
            menu->addSeparator();
            return;
        }
        QAction* action = nullptr;
        if (row.submenu) {
            QMenu* submenu = menu->addMenu(QString());
            new MenuCompanion(submenu, context, handler);
            action = submenu->menuAction();
        } else {
            action = menu->addAction(QString());
        }
        if (context) {
            // The row's action is read when it is chosen: an update in place may have changed it.
            connect(action, &QAction::triggered, context, [handler = handler, action] {
                const auto chosen = static_cast<MenuAction>(action->property("menuAction").toInt());
                if (chosen != MenuAction::none) {
                    handler(chosen, action->data());
                }
            });
        }
    }

    static void apply(const MenuRow& row, QAction& action)
    {
        if (row.separator) {
            return;
        }
        action.setText(QString::fromStdString(row.title));
        action.setEnabled(row.enabled());
        action.setData(MenuBuilder::represented(row.represented));
        action.setProperty("tag", row.tag);
        action.setProperty("menuState", static_cast<int>(row.state));
        action.setProperty("menuAction", static_cast<int>(row.action));
        action.setToolTip(QString::fromStdString(row.toolTip));
        // Only a row that is on shows a check; an unchecked check box would clutter every other row.
        action.setCheckable(row.state == MenuState::on);
        action.setChecked(row.state == MenuState::on);
        const bool mixed = row.state == MenuState::mixed;
        if (mixed != action.property("showsMixed").toBool()) {
            action.setIcon(mixed ? partlyCheckedMark() : QIcon());
            action.setIconVisibleInMenu(mixed);
            action.setProperty("showsMixed", mixed);
        }
        action.setShortcut(row.key.empty()
                               ? QKeySequence()
                               : QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(row.key).toUpper()));
        if (row.submenu) {
            MenuCompanion::of(*action.menu()).setRows(*row.submenu);
        }
    }

    // WORKAROUND: Qt only honours a menu action's shortcut when the menu hangs in a menu bar, so a
    // popup menu matches its own key equivalents (Ctrl+Q while the tray menu is open).
    bool chooseKeyEquivalent(const QKeySequence& pressed)
    {
        for (QAction* action : menu->actions()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
                menu->hide();
                action->trigger();
                return true;
            }
        }
        return false;
    }

    // Qt places a menu for the size it has when it opens and later only resizes it. One that stood
    // against the right edge of the screen's available area keeps that edge as it grows or shrinks;
    // either way it is moved back inside the area.
    void keepOnScreen(const QSize& before)
    {
        const QScreen* screen = menu->screen();
        if (!screen || !before.isValid()) {
            return;
        }
        const QRect area = screen->availableGeometry();
        QRect frame = menu->geometry();
        if (const int right = frame.left() + before.width() - 1; right >= area.right()) {
            frame.moveRight(right);
        }
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveTop(std::max(frame.top(), area.top()));
        if (frame.topLeft() != menu->pos()) {
            menu->move(frame.topLeft());
        }
    }
};

} // namespace

QMenu* MenuBuilder::build(const std::vector<MenuRow>& rows, QObject* context, const Handler& handler)
{
    auto* menu = new QMenu;
    new MenuCompanion(menu, context, handler);
    update(*menu, rows);
    return menu;
}

void MenuBuilder::update(QMenu& menu, const std::vector<MenuRow>& rows)
{
    MenuCompanion::of(menu).show(rows);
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
