#pragma once

#include "base/Environment.h"

#include <gio/gio.h>

#include <memory>

namespace orvane {

struct CloseConnection
{
    void operator()(GDBusConnection* connection) const
    {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
};

// A private bus connection, closed when the pointer goes.
using BusConnection = std::unique_ptr<GDBusConnection, CloseConnection>;

// A private connection to the user's session bus, or null without one. The bus is the one the
// environment names, else the per-user bus socket of the session; never one started for us, so
// a desktop without a bus (and tests that disable it) costs nothing.
BusConnection connectSessionBus(const Environment& environment);

} // namespace orvane
