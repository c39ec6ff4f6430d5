#pragma once

#include "platform/ScreenRect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// One entry of the window list. What the desktop could not tell is missing, and readers that need
// it leave the entry out.
struct WindowInfo
{
    std::uint32_t number = 0;
    // Missing when neither the window nor the X server names the owning client.
    std::optional<std::int32_t> ownerProcessID;
    // 0 for ordinary application windows; windows kept above others have a higher layer.
    std::int32_t layer = 0;
    std::optional<std::string> name;
    std::optional<ScreenRect> bounds;
    // Whether the window is on the current desktop and not minimised.
    std::optional<bool> onScreen;

    bool operator==(const WindowInfo&) const = default;
};

} // namespace orvane
