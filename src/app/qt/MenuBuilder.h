#pragma once

#include "app/MenuRow.h"

#include <QVariant>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QObject;

namespace orvane {

// Turns the status menu's rows into a Qt menu. Tool tips are shown, a row's tag and state are kept
// as the action's "tag" and "menuState" properties and its represented object as its data. A
// submenu takes its rows when it opens, so a closed one costs nothing however many rows it holds;
// a menu whose size changes while it is open stays inside the screen's available area.
struct MenuBuilder
{
    // Called with the chosen row's action and its represented object.
    using Handler = std::function<void(MenuAction action, const QVariant& represented)>;

    // A menu without parent; the caller owns it. Choices reach the handler while `context` lives.
    static QMenu* build(const std::vector<MenuRow>& rows, QObject* context, const Handler& handler);
    // Brings a menu that build() made in line with these rows. Rows of the same kind in the same place
    // are changed in place, so an open menu keeps its highlighted row and its open submenu.
    static void update(QMenu& menu, const std::vector<MenuRow>& rows);
    // The action with this tag in the menu itself (not its submenus); none when there is none.
    static QAction* tagged(const QMenu& menu, int tag);

    static QVariant represented(const MenuRow::Represented& value);
};

} // namespace orvane
