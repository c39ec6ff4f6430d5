#include "platform/atspi/AtspiAccessibility.h"

#include "platform/atspi/AtspiElement.h"
#include "platform/dbus/GlibObject.h"

namespace orvane {
namespace {

// The status of the accessibility bus lives with its launcher on the session bus.
constexpr int statusTimeoutMilliseconds = 250;
// The bus daemon and the registry answer for the application list, never the applications.
constexpr double listTimeout = 1.0;

// The library dispatches its bus connection in this context, which only the thread reading
// through it ever iterates. Left alone, it would use the default context, which the Qt event
// loop dispatches on the main thread in the middle of our reads.
GMainContext* libraryContext()
{
    static GMainContext* const context = g_main_context_new();
    return context;
}

} // namespace

AtspiAccessibility::AtspiAccessibility()
    : AtspiAccessibility(processVariable)
{
}

AtspiAccessibility::AtspiAccessibility(Environment environment)
    : environment(std::move(environment))
{
}

bool AtspiAccessibility::isProcessTrusted() const
{
    return accessibilityEnabled() && libraryStarted();
}

AccessibilityElementRef AtspiAccessibility::application(std::int32_t processID) const
{
    auto timeout = std::make_shared<AtspiTimeout>(AtspiTimeout {AtspiElement::defaultMessagingTimeout});
    if (atspi_is_initialized() ? atspi_get_a11y_bus() == nullptr : !isProcessTrusted()) {
        return std::make_shared<AtspiElement>(nullptr, timeout);
    }
    // Registrations of applications that started since the last call wait in the context.
    while (g_main_context_iteration(libraryContext(), FALSE)) { }
    atspi_set_timeout(static_cast<gint>(listTimeout * 1000), -1);
    const GObjectPointer<AtspiAccessible> desktop(atspi_get_desktop(0));
    GErrorHolder error;
    const gint count = desktop ? atspi_accessible_get_child_count(desktop.get(), error.out()) : -1;
    for (gint index = 0; index < count; ++index) {
        GObjectPointer<AtspiAccessible> candidate(
            atspi_accessible_get_child_at_index(desktop.get(), index, error.out()));
        if (!candidate) {
            continue;
        }
        const auto owner = atspi_accessible_get_process_id(candidate.get(), error.out());
        if (!error && static_cast<std::int32_t>(owner) == processID) {
            // Read every attribute from the application itself: the library's cache follows
            // changes only while events are dispatched, and a cached value would hide a hung
            // application from the time-out.
            atspi_accessible_set_cache_mask(candidate.get(), ATSPI_CACHE_NONE);
            return std::make_shared<AtspiElement>(candidate.release(), timeout);
        }
    }
    return std::make_shared<AtspiElement>(nullptr, timeout);
}

bool AtspiAccessibility::accessibilityEnabled() const
{
    if (!sessionBus) {
        sessionBus = connectSessionBus(environment);
        if (!sessionBus) {
            return false;
        }
    }
    GErrorHolder error;
    const GVariantPointer reply(g_dbus_connection_call_sync(
        sessionBus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        statusTimeoutMilliseconds, nullptr, error.out()));
    if (!reply) {
        if (g_dbus_connection_is_closed(sessionBus.get())) {
            sessionBus.reset();
        }
        return false;
    }
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    const GVariantPointer enabled(value);
    return g_variant_is_of_type(enabled.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(enabled.get());
}

// The library connects to the accessibility bus once per process, so it is started only once
// the bus is known to run.
bool AtspiAccessibility::libraryStarted() const
{
    if (!atspi_is_initialized() && atspi_init() == 0) {
        atspi_set_main_context(libraryContext());
    }
    return atspi_get_a11y_bus() != nullptr;
}

} // namespace orvane
