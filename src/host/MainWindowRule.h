#pragma once

#include "platform/ScreenRect.h"

namespace orvane::MainWindowRule {

// Smaller windows are palettes, dialogs and tool windows, not an application's main window.
inline constexpr double minimumWidth = 400;
inline constexpr double minimumHeight = 250;

inline bool isMainWindow(const ScreenRect& bounds)
{
    return bounds.width > minimumWidth && bounds.height > minimumHeight;
}

} // namespace orvane::MainWindowRule
