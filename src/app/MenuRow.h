#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

// What choosing a menu row does: one operation of the application delegate each.
enum class MenuAction {
    none,
    selectLanguage,
    selectSession,
    attachWindow,
    togglePanel,
    toggleFollow,
    toggleTodayPeakSpeed,
    toggleVisibility,
    toggleLaunchAtLogin,
    openLoginItemsSettings,
    selectProject,
    showOpacity,
    quit
};

enum class MenuState { off, on, mixed };

// One row of the status menu, toolkit-free: the Qt menu is made from a list of these.
struct MenuRow
{
    // A window number, a session's or project's id, or a language's raw value.
    using Represented = std::variant<std::monostate, std::uint32_t, std::string>;

    bool separator = false;
    std::string title;
    MenuAction action = MenuAction::none;
    MenuState state = MenuState::off;
    Represented represented;
    std::string toolTip;
    int tag = 0;
    // A key that chooses the row with the platform's command modifier ("q").
    std::string key;
    std::optional<std::vector<MenuRow>> submenu;

    // Rows without an action and without a submenu cannot be chosen.
    bool enabled() const { return action != MenuAction::none || submenu.has_value(); }

    static MenuRow separatorRow()
    {
        MenuRow row;
        row.separator = true;
        return row;
    }

    bool operator==(const MenuRow&) const = default;
};

} // namespace orvane
