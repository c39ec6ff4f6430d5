#include "platform/dbus/SessionBus.h"

#include "platform/dbus/GlibObject.h"

#include <filesystem>
#include <string>

namespace orvane {
namespace {

std::string sessionBusAddress(const Environment& environment)
{
    if (const auto address = environment("DBUS_SESSION_BUS_ADDRESS")) {
        return *address;
    }
    const auto runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty()) {
        return {};
    }
    const auto socket = std::filesystem::path(*runtime) / "bus";
    std::error_code error;
    if (!std::filesystem::is_socket(socket, error)) {
        return {};
    }
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

} // namespace

BusConnection connectSessionBus(const Environment& environment)
{
    const auto address = sessionBusAddress(environment);
    if (address.empty()) {
        return nullptr;
    }
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                         | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GErrorHolder error;
    return BusConnection(g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, error.out()));
}

} // namespace orvane
