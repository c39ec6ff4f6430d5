#pragma once

#include "platform/x11/XSettings.h"

#include <cstdint>
#include <string>

struct xcb_connection_t;
typedef struct xcb_connection_t xcb_connection_t;

namespace orvane::testing {

// The XSETTINGS property's wire format of these settings, in either byte order.
std::string xsettingsBytes(const XSettings& settings, bool bigEndian = false, std::uint32_t serial = 0);

// A settings daemon on a display: it owns the screen's XSETTINGS selection with a window of its
// own, publishes settings on it and announces itself. Destroying it closes its connection, and
// with it the window, as a daemon that quits.
class XSettingsOwner
{
public:
    XSettingsOwner(const std::string& display, const XSettings& settings);
    ~XSettingsOwner();

    XSettingsOwner(const XSettingsOwner&) = delete;
    XSettingsOwner& operator=(const XSettingsOwner&) = delete;

    void publish(const XSettings& settings);

private:
    xcb_connection_t* connection;
    std::uint32_t window = 0;
    std::uint32_t property = 0;
    std::uint32_t serial = 0;
};

} // namespace orvane::testing
