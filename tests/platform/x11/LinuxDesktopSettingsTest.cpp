#include "platform/x11/LinuxDesktopSettings.h"

#include "platform/dbus/SessionBus.h"
#include "support/FakeSettingsPortal.h"
#include "support/WaitingMainQueue.h"
#include "support/XSettingsOwner.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane {
namespace {

using testing::FakeSettingsPortal;
using testing::WaitingMainQueue;
using testing::XSettingsOwner;
using testing::XvfbServer;

XSettings daemonSettings(const std::string& theme, bool animations)
{
    XSettings settings;
    settings.strings["Net/ThemeName"] = theme;
    settings.integers["Gtk/EnableAnimations"] = animations ? 1 : 0;
    return settings;
}

// Runs under its own session bus (dbus-run-session) with an X server of its own.
class LinuxDesktopSettingsTest : public ::testing::Test
{
protected:
    // Only the variables put in this map are visible to the settings, so a GTK_THEME in the
    // developer's own environment cannot sway a result. The change handler is attached after
    // construction, and it refers to the fixture, which outlives the returned object.
    std::unique_ptr<LinuxDesktopSettings> start(const std::string& gtkTheme = "")
    {
        std::map<std::string, std::string> variables = {{"DISPLAY", xvfb.display()}, {"DBUS_SESSION_BUS_ADDRESS", bus}};
        if (!gtkTheme.empty()) {
            variables["GTK_THEME"] = gtkTheme;
        }
        auto settings = std::make_unique<LinuxDesktopSettings>(
            mainQueue, [variables](const std::string& name) -> std::optional<std::string> {
                const auto found = variables.find(name);
                return found == variables.end() ? std::nullopt : std::optional(found->second);
            });
        settings->setChangeHandler([this] { ++notices; });
        return settings;
    }

    // Waits for the next change notice.
    bool noticed(int count)
    {
        // The count is a total since the test began, not a number of further notices: noticed(2)
        // returns at once if two have already come.
        return mainQueue.runUntil([&] { return notices >= count; });
    }

    std::string bus = processVariable("DBUS_SESSION_BUS_ADDRESS").value_or("");
    XvfbServer xvfb;
    WaitingMainQueue mainQueue;
    int notices = 0;
};

TEST_F(LinuxDesktopSettingsTest, ThePortalDecidesWhileItStatesAPreference)
{
    ASSERT_FALSE(bus.empty()) << "run under dbus-run-session";
    const XSettingsOwner daemon(xvfb.display(), daemonSettings("Adwaita-dark", true));
    // Scheme 2 is light, 1 is dark and 0 states no preference; the second argument says whether
    // animations are enabled.
    FakeSettingsPortal portal(2, true);
    const auto settings = start();
    EXPECT_FALSE(settings->darkAppearance()) << "the portal's light scheme wins over a dark theme name";
    EXPECT_FALSE(settings->reduceMotion());

    portal.change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(1));
    ASSERT_TRUE(noticed(1));
    EXPECT_TRUE(settings->darkAppearance());

    // Neither a setting we do not follow nor a change announced by someone else than the portal
    // changes anything or sends a notice before the next real one.
    portal.change("org.gnome.desktop.interface", "gtk-theme", g_variant_new_string("Other"));
    // A second connection has its own unique bus name, so its signal matches the portal's in path,
    // interface and content but not in sender. Were it accepted, scheme 2 would turn the
    // appearance light and add a notice.
    const auto impostor = connectSessionBus(processVariable);
    g_dbus_connection_emit_signal(
        impostor.get(), nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
        g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(2)), nullptr);
    // Sends the false signal out before the portal's next real change, so that the wait for notice
    // 2 also covers it.
    g_dbus_connection_flush_sync(impostor.get(), nullptr, nullptr);
    portal.change("org.gnome.desktop.interface", "enable-animations", g_variant_new_boolean(false));
    ASSERT_TRUE(noticed(2));
    EXPECT_TRUE(settings->reduceMotion());
    // The condition is never met, so this just runs the queue for 0.3 seconds to let a surplus
    // notice arrive before the total is checked.
    mainQueue.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(settings->darkAppearance());

    // No preference: the settings daemon's theme counts again.
    portal.change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(2));
    ASSERT_TRUE(noticed(3));
    // The step through light matters: the daemon's theme is dark, so going straight from 1 to 0
    // would leave the appearance dark and prove nothing about the hand-over.
    portal.change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(0));
    ASSERT_TRUE(noticed(4));
    EXPECT_TRUE(settings->darkAppearance());
}

TEST_F(LinuxDesktopSettingsTest, FollowsTheSettingsDaemonAsItStartsChangesAndQuits)
{
    const auto settings = start("Adwaita:dark");
    EXPECT_TRUE(settings->darkAppearance()) << "without a daemon or portal GTK_THEME decides";

    auto daemon = std::make_unique<XSettingsOwner>(xvfb.display(), daemonSettings("Adwaita", true));
    ASSERT_TRUE(noticed(1));
    EXPECT_FALSE(settings->darkAppearance()) << "a running daemon's theme comes before GTK_THEME";
    EXPECT_FALSE(settings->reduceMotion());

    // Both answers flip in one publication, yet the total awaited rises by just one. The capital
    // in "-Dark" also shows that the suffix is matched regardless of case.
    daemon->publish(daemonSettings("Yaru-Dark", false));
    ASSERT_TRUE(noticed(2));
    EXPECT_TRUE(settings->darkAppearance());
    EXPECT_TRUE(settings->reduceMotion());

    // Destroying the owner ends the daemon. Appearance falls back to GTK_THEME, while motion,
    // which has no variable here, returns to its default of not reduced.
    daemon.reset();
    ASSERT_TRUE(noticed(3));
    EXPECT_TRUE(settings->darkAppearance());
    EXPECT_FALSE(settings->reduceMotion());
}

TEST_F(LinuxDesktopSettingsTest, APortalThatStartsLaterTakesOverAndHandsBackWhenItQuits)
{
    // Daemon and portal disagree on both settings, dark with animations against light without, so
    // each answer tells which source is in charge.
    const XSettingsOwner daemon(xvfb.display(), daemonSettings("Arc-Dark", true));
    const auto settings = start();
    EXPECT_TRUE(settings->darkAppearance());

    auto portal = std::make_unique<FakeSettingsPortal>(2, false);
    ASSERT_TRUE(noticed(1));
    EXPECT_FALSE(settings->darkAppearance());
    EXPECT_TRUE(settings->reduceMotion());

    portal.reset();
    ASSERT_TRUE(noticed(2));
    EXPECT_TRUE(settings->darkAppearance());
    EXPECT_FALSE(settings->reduceMotion());
}

TEST_F(LinuxDesktopSettingsTest, WithoutBusOrDisplayOnlyTheEnvironmentCounts)
{
    // No DISPLAY is supplied either, and both answers are read directly after construction without
    // running the queue.
    const LinuxDesktopSettings settings(mainQueue, [](const std::string& name) -> std::optional<std::string> {
        if (name == "DBUS_SESSION_BUS_ADDRESS") {
            return "disabled:";
        }
        return name == "GTK_THEME" ? std::optional<std::string>("Adwaita:dark") : std::nullopt;
    });
    EXPECT_TRUE(settings.darkAppearance());
    EXPECT_FALSE(settings.reduceMotion());
}

} // namespace
} // namespace orvane
