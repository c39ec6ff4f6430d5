#pragma once

namespace orvane {

// How the desktop shows the panel's window, which decides how dense its backdrop must be.
enum class BackdropSurface {
    // No compositor: the window is drawn opaque under a rounded mask.
    opaque,
    // Translucent, but nothing blurs what lies behind.
    unblurred,
    // Translucent over a blur of what lies behind.
    blurred,
};

} // namespace orvane
