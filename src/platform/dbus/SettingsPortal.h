#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>

namespace orvane {

// The two desktop settings we take from the settings portal, while a portal runs on the bus.
// Values are read at construction and follow the portal's change signal and the portal coming
// and going. Signals arrive in the thread-default main context of the thread that constructs it,
// where `changed` is called and where it must be destroyed.
class SettingsPortal
{
public:
    SettingsPortal(GDBusConnection* bus, std::function<void()> changed);
    ~SettingsPortal();

    SettingsPortal(const SettingsPortal&) = delete;
    SettingsPortal& operator=(const SettingsPortal&) = delete;

    // True for a dark colour scheme, false for a light one; none without a portal or when the
    // user states no preference.
    std::optional<bool> darkColorScheme() const { return dark; }
    std::optional<bool> animationsEnabled() const { return animations; }

private:
    GDBusConnection* bus;
    std::function<void()> changed;
    guint subscription = 0;
    guint nameWatch = 0;
    std::optional<bool> dark;
    std::optional<bool> animations;

    void readAll();
    void take(const char* group, const char* key, GVariant* value);

    static void onSettingChanged(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                 const gchar* signal, GVariant* parameters, gpointer self);
    static void onPortalAppeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
    static void onPortalVanished(GDBusConnection*, const gchar* name, gpointer self);
};

} // namespace orvane
