#pragma once

#include "platform/x11/XSettings.h"

#include <functional>
#include <optional>
#include <string>

struct xcb_connection_t;
typedef struct xcb_connection_t xcb_connection_t;

namespace orvane {

// The XSETTINGS of the settings daemon that runs on a display, followed as the daemon rewrites
// them, quits or is replaced. Not thread-safe: the owner waits for the connection's descriptor to
// become readable and then calls `dispatch()`, where `changed` is called.
class XSettingsWatch
{
public:
    XSettingsWatch(const std::string& display, std::function<void()> changed);
    ~XSettingsWatch();

    XSettingsWatch(const XSettingsWatch&) = delete;
    XSettingsWatch& operator=(const XSettingsWatch&) = delete;

    // False once the display is gone (or was never reached); nothing changes after that.
    bool connected() const;
    int fileDescriptor() const;
    // None while no settings daemon runs.
    const std::optional<XSettings>& settings() const { return current; }
    // Handles every event that has arrived.
    void dispatch();

private:
    xcb_connection_t* connection = nullptr;
    std::function<void()> changed;
    std::uint32_t root = 0;
    std::uint32_t selection = 0;
    std::uint32_t property = 0;
    std::uint32_t manager = 0;
    std::uint32_t owner = 0;
    std::optional<XSettings> current;

    std::uint32_t atom(const std::string& name) const;
    void followOwner();
    std::optional<XSettings> read() const;
    void update(std::optional<XSettings> settings);
};

} // namespace orvane
