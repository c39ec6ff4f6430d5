#pragma once

#include "platform/dbus/GlibObject.h"
#include "platform/dbus/SessionBus.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace orvane::testing {

// A settings portal on the test's session bus: it owns the portal's name, answers ReadAll with the
// settings it holds and announces each change, as the desktop's portal does. Values go out wrapped
// in one variant more than declared, like older portals send them.
class FakeSettingsPortal
{
public:
    // The colour scheme (0 none, 1 dark, 2 light) and whether animations are on.
    FakeSettingsPortal(std::uint32_t colorScheme, bool animations);
    // Gives up the name: the portal is gone.
    ~FakeSettingsPortal();

    FakeSettingsPortal(const FakeSettingsPortal&) = delete;
    FakeSettingsPortal& operator=(const FakeSettingsPortal&) = delete;

    // Takes the floating `value`.
    void change(const std::string& group, const std::string& key, GVariant* value);

private:
    BusConnection bus;
    GMainContext* context;
    GMainLoop* loop;
    std::thread worker;
    guint registration = 0;
    std::mutex mutex;
    std::map<std::string, std::map<std::string, GVariantPointer>> settings;

    void store(const std::string& group, const std::string& key, GVariant* value);
    GVariant* readAll(GVariant* parameters);
    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
};

} // namespace orvane::testing
