#pragma once

#include <array>
#include <string_view>

namespace orvane::TerminalApplications {

// The application ids under which the Linux terminal emulators' windows reach us: the .desktop id
// the window or its .desktop file names, else the window's WM_CLASS class. Where distributions ship
// the .desktop file under another name, or commonly ship none that matches the window, those forms
// are listed too. The platform's terminal jobs are given this table by the code that makes them.
inline constexpr std::array<std::string_view, 19> applicationIDs {
    "org.gnome.Terminal", // GNOME Terminal (its GTK application id)
    "org.kde.konsole", // Konsole
    "kitty", // kitty (also its WM_CLASS)
    "Alacritty", // Alacritty (also its WM_CLASS)
    "org.wezfurlong.wezterm", // WezTerm (also its WM_CLASS)
    "xterm", // xterm's own .desktop file
    "debian-xterm", // xterm's .desktop file as Debian and Ubuntu ship it
    "XTerm", // xterm's WM_CLASS
    "xfce4-terminal", // XFCE Terminal
    "Xfce4-terminal", // XFCE Terminal's WM_CLASS
    "com.gexperts.Tilix", // Tilix
    "terminator", // Terminator
    "Terminator", // Terminator's WM_CLASS
    "foot", // foot
    "st", // st, where a .desktop file for it exists
    "st-256color", // st's WM_CLASS
    "urxvt", // rxvt-unicode's .desktop file upstream
    "rxvt-unicode", // rxvt-unicode's .desktop file as Debian ships it
    "URxvt", // rxvt-unicode's WM_CLASS
};

} // namespace orvane::TerminalApplications
