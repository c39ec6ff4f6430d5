/*
 * Serves settings over D-Bus from a worker thread with a GLib main loop of its own, while the
 * test's thread changes them. The constructor fills the settings, registers the object on the
 * worker and only then asks for the bus name; the destructor gives up the name before it stops the
 * worker. ReadAll runs on the worker and change() on its caller's thread, so both reach the
 * settings under the mutex.
 */
#include "support/FakeSettingsPortal.h"

#include "base/Environment.h"

#include <future>
#include <stdexcept>

namespace orvane::testing {
namespace {

// GDBus checks incoming calls against this description, so readAll() can count on getting an array
// of strings.
constexpr const char* introspection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>)";

// Runs inside the worker's loop; G_SOURCE_REMOVE keeps it from being called a second time.
gboolean quitLoop(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

FakeSettingsPortal::FakeSettingsPortal(std::uint32_t colorScheme, bool animations)
    : bus(connectSessionBus(processVariable))
    , context(g_main_context_new())
    , loop(g_main_loop_new(context, FALSE))
{
    if (!bus) {
        throw std::runtime_error("no session bus: run the test under dbus-run-session");
    }
    store("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(colorScheme));
    store("org.gnome.desktop.interface", "enable-animations", g_variant_new_boolean(animations));
    store("org.gnome.desktop.interface", "gtk-theme", g_variant_new_string("Adwaita"));

    // Method calls are dispatched in the context that was the thread's default at registration.
    std::promise<void> registered;
    worker = std::thread([this, &registered] {
        g_main_context_push_thread_default(context);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable table {&FakeSettingsPortal::onMethodCall, nullptr, nullptr, {}};
        // The registration's number is written and read on the worker alone, so it needs no lock.
        registration = g_dbus_connection_register_object(bus.get(), "/org/freedesktop/portal/desktop",
                                                         node->interfaces[0], &table, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        registered.set_value();
        g_main_loop_run(loop);
        g_dbus_connection_unregister_object(bus.get(), registration);
        g_main_context_pop_thread_default(context);
    });
    // The object must be there before the name is requested, or a client that sees the name could
    // call too early.
    registered.get_future().wait();
    GVariantPointer reply(
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    guint32 result = 0;
    if (reply) {
        g_variant_get(reply.get(), "(u)", &result);
    }
    // A failed call leaves the result at 0, so it ends here like a refused name.
    if (result != 1) {
        throw std::runtime_error("the portal's name is taken");
    }
}

FakeSettingsPortal::~FakeSettingsPortal()
{
    // The call waits for the bus's answer, so the name is given up while the object can still
    // serve calls under way.
    GVariantPointer(g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReleaseName",
                                                g_variant_new("(s)", "org.freedesktop.portal.Desktop"), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    // The quit is queued in the worker's context and so takes effect between two calls. The loop
    // and context may be released only after the join, since the worker uses both until it ends.
    g_main_context_invoke(context, &quitLoop, loop);
    worker.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
}

void FakeSettingsPortal::change(const std::string& group, const std::string& key, GVariant* value)
{
    // Turns the floating reference into one held here, so that the value lives through both the
    // store and the signal; the last line drops it.
    g_variant_ref_sink(value);
    // Stored before it is announced, so a client that answers the signal with ReadAll gets the new
    // value.
    store(group, key, value);
    g_dbus_connection_emit_signal(bus.get(), nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", group.c_str(), key.c_str(), value), nullptr);
    // Writes the signal out before returning, so the test need not wait for it to leave this
    // process.
    g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
    g_variant_unref(value);
}

void FakeSettingsPortal::store(const std::string& group, const std::string& key, GVariant* value)
{
    const std::lock_guard lock(mutex);
    // Adds the extra variant layer: "{sv}" in readAll() wraps the value once more, so a colour
    // scheme of 1 goes out as a variant in a variant. The signal in change() takes the bare value
    // and has just the one layer.
    settings[group][key] = GVariantPointer(g_variant_ref_sink(g_variant_new_variant(value)));
}

GVariant* FakeSettingsPortal::readAll(GVariant* parameters)
{
    const gchar** wanted = nullptr;
    // This format allocates the array alone; the strings still belong to the parameters. That is
    // why g_free() releases it below and no string is freed.
    g_variant_get(parameters, "(^a&s)", &wanted);
    GVariantBuilder groups;
    g_variant_builder_init(&groups, G_VARIANT_TYPE("a{sa{sv}}"));
    const std::lock_guard lock(mutex);
    // Groups match by their whole name, without wildcards. Unknown ones are left out, and an empty
    // list gives an empty dictionary.
    for (const gchar** name = wanted; name != nullptr && *name != nullptr; ++name) {
        const auto found = settings.find(*name);
        if (found == settings.end()) {
            continue;
        }
        GVariantBuilder keys;
        g_variant_builder_init(&keys, G_VARIANT_TYPE("a{sv}"));
        for (const auto& [key, value] : found->second) {
            g_variant_builder_add(&keys, "{sv}", key.c_str(), value.get());
        }
        // Adding the inner builder ends it, so each group starts a fresh one.
        g_variant_builder_add(&groups, "{sa{sv}}", found->first.c_str(), &keys);
    }
    g_free(wanted);
    return g_variant_new("(a{sa{sv}})", &groups);
}

void FakeSettingsPortal::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    if (std::string_view(method) == "ReadAll") {
        // The reply comes back floating and the invocation takes it over, so nothing is released
        // here.
        g_dbus_method_invocation_return_value(invocation, static_cast<FakeSettingsPortal*>(self)->readAll(parameters));
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }
}

} // namespace orvane::testing
