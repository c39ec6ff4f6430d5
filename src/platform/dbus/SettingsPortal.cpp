#include "platform/dbus/SettingsPortal.h"

#include "platform/dbus/GlibObject.h"

#include <cstring>

namespace orvane {
namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearanceGroup = "org.freedesktop.appearance";
constexpr const char* interfaceGroup = "org.gnome.desktop.interface";
// A portal that does not answer at once must not hold up the start.
constexpr int readTimeoutMilliseconds = 500;

// Older portals wrap a setting's value in one variant more than they declare.
GVariant* unwrapped(GVariant* value)
{
    while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    return value;
}

} // namespace

SettingsPortal::SettingsPortal(GDBusConnection* bus, std::function<void()> changed)
    : bus(bus)
    , changed(std::move(changed))
{
    // Only the portal's own connection may change what we show: the sender is matched against
    // the current owner of the portal's name.
    subscription = g_dbus_connection_signal_subscribe(bus, portalName, settingsInterface, "SettingChanged", portalPath,
                                                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      &SettingsPortal::onSettingChanged, this, nullptr);
    readAll();
    nameWatch = g_bus_watch_name_on_connection(bus, portalName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                               &SettingsPortal::onPortalAppeared, &SettingsPortal::onPortalVanished,
                                               this, nullptr);
}

SettingsPortal::~SettingsPortal()
{
    g_bus_unwatch_name(nameWatch);
    g_dbus_connection_signal_unsubscribe(bus, subscription);
}

void SettingsPortal::readAll()
{
    dark.reset();
    animations.reset();
    const char* groups[] = {appearanceGroup, interfaceGroup, nullptr};
    GErrorHolder error;
    GVariantPointer reply(g_dbus_connection_call_sync(
        bus, portalName, portalPath, settingsInterface, "ReadAll", g_variant_new("(^as)", groups),
        G_VARIANT_TYPE("(a{sa{sv}})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, readTimeoutMilliseconds, nullptr, error.out()));
    if (!reply) {
        return;
    }
    GVariantIter* groupIter = nullptr;
    g_variant_get(reply.get(), "(a{sa{sv}})", &groupIter);
    const char* group = nullptr;
    GVariantIter* keyIter = nullptr;
    while (g_variant_iter_next(groupIter, "{&sa{sv}}", &group, &keyIter)) {
        const char* key = nullptr;
        GVariant* value = nullptr;
        while (g_variant_iter_next(keyIter, "{&sv}", &key, &value)) {
            take(group, key, value);
        }
        g_variant_iter_free(keyIter);
    }
    g_variant_iter_free(groupIter);
}

// Takes ownership of `value`.
void SettingsPortal::take(const char* group, const char* key, GVariant* value)
{
    GVariantPointer setting(unwrapped(value));
    if (std::strcmp(group, appearanceGroup) == 0 && std::strcmp(key, "color-scheme") == 0) {
        // 0 is no preference, 1 dark, 2 light.
        dark.reset();
        if (setting && g_variant_is_of_type(setting.get(), G_VARIANT_TYPE_UINT32)) {
            const auto scheme = g_variant_get_uint32(setting.get());
            if (scheme == 1 || scheme == 2) {
                dark = scheme == 1;
            }
        }
    } else if (std::strcmp(group, interfaceGroup) == 0 && std::strcmp(key, "enable-animations") == 0) {
        animations.reset();
        if (setting && g_variant_is_of_type(setting.get(), G_VARIANT_TYPE_BOOLEAN)) {
            animations = g_variant_get_boolean(setting.get()) != FALSE;
        }
    }
}

void SettingsPortal::onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                      GVariant* parameters, gpointer self)
{
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
        return;
    }
    const char* group = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &group, &key, &value);
    auto* portal = static_cast<SettingsPortal*>(self);
    portal->take(group, key, value);
    portal->changed();
}

void SettingsPortal::onPortalAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self)
{
    auto* portal = static_cast<SettingsPortal*>(self);
    portal->readAll();
    portal->changed();
}

void SettingsPortal::onPortalVanished(GDBusConnection*, const gchar*, gpointer self)
{
    auto* portal = static_cast<SettingsPortal*>(self);
    portal->dark.reset();
    portal->animations.reset();
    portal->changed();
}

} // namespace orvane
