#pragma once

#include "platform/ScreenPoint.h"

#include <string>
#include <string_view>

namespace orvane {

// The saved panel position under "panelOrigin": the point as the text "{x, y}".
struct PanelOrigin
{
    static std::string text(ScreenPoint point);
    // Lenient, as the text may come from the former product: the first two numbers in the text,
    // a missing one counting as 0, so a text that is no point at all gives (0, 0).
    static ScreenPoint parse(std::string_view text);
};

} // namespace orvane
