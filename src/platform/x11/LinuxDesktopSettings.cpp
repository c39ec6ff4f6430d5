/*
 * Merges the desktop's look and motion settings on a worker thread that runs its own GLib main
 * loop, and keeps the result under a mutex for the getters. The constructor blocks until the
 * worker has made its first reading, so the getters do not answer with mere defaults. Later
 * changes in the portal or the XSETTINGS reach `update`, which posts a notice to the main queue
 * when the merged result differs from the stored one. The destructor ends the loop and joins the
 * worker before it releases the loop and the context.
 */
#include "platform/x11/LinuxDesktopSettings.h"

#include "platform/MainQueue.h"
#include "platform/dbus/SessionBus.h"
#include "platform/dbus/SettingsPortal.h"
#include "platform/x11/XSettingsWatch.h"

#include <glib-unix.h>

#include <future>
#include <optional>

namespace orvane {
namespace {

gboolean quitLoop(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

// A descriptor whose connection has broken stays readable, so keeping the source then would make
// the loop spin; it is removed instead.
gboolean displayReadable(gint, GIOCondition, gpointer watch)
{
    auto* xsettings = static_cast<XSettingsWatch*>(watch);
    xsettings->dispatch();
    return xsettings->connected() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// A descriptor source calls a function of another type than the one it is set as.
GSourceFunc descriptorCallback(GUnixFDSourceFunc function)
{
    return reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(function));
}

} // namespace

LinuxDesktopSettings::LinuxDesktopSettings(MainQueue& mainQueue)
    : LinuxDesktopSettings(mainQueue, processVariable)
{
}

LinuxDesktopSettings::LinuxDesktopSettings(MainQueue& mainQueue, Environment environment)
    : mainQueue(mainQueue)
    , environment(std::move(environment))
    , fallback(this->environment)
    , context(g_main_context_new())
    , loop(g_main_loop_new(context, FALSE))
{
    std::promise<void> started;
    auto ready = started.get_future();
    worker = std::thread([this, &started] { run([&started] { started.set_value(); }); });
    ready.wait();
}

LinuxDesktopSettings::~LinuxDesktopSettings()
{
    // Quitting from inside the loop: a quit from here could come before the loop runs and be lost.
    g_main_context_invoke(context, &quitLoop, loop);
    // The worker uses the loop and the context until `run` returns, so both references are dropped
    // only after the join.
    worker.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
}

bool LinuxDesktopSettings::darkAppearance() const
{
    const std::lock_guard lock(state->mutex);
    return state->dark;
}

bool LinuxDesktopSettings::reduceMotion() const
{
    const std::lock_guard lock(state->mutex);
    return state->reduceMotion;
}

void LinuxDesktopSettings::setChangeHandler(std::function<void()> handler)
{
    state->handler = std::move(handler);
}

void LinuxDesktopSettings::run(std::function<void()> started)
{
    g_main_context_push_thread_default(context);
    {
        const auto bus = connectSessionBus(environment);
        std::optional<SettingsPortal> portal;
        std::optional<XSettingsWatch> xsettings;
        bool following = false;
        // A change reported while a source is still being set up updates the state without a
        // notice, since `following` is false until the first full reading. A source that is still
        // being constructed is passed as null, because its optional is empty until then.
        const auto changed = [&] { update(portal ? &*portal : nullptr, xsettings ? &*xsettings : nullptr, following); };
        if (bus) {
            portal.emplace(bus.get(), changed);
        }
        GSource* displaySource = nullptr;
        if (const auto display = environment("DISPLAY"); display && !display->empty()) {
            xsettings.emplace(*display, changed);
            if (xsettings->connected()) {
                displaySource = g_unix_fd_source_new(xsettings->fileDescriptor(), G_IO_IN);
                g_source_set_callback(displaySource, descriptorCallback(&displayReadable), &*xsettings, nullptr);
                g_source_attach(displaySource, context);
                // Events that came in with the first replies wait in the connection's queue.
                xsettings->dispatch();
            }
        }
        update(portal ? &*portal : nullptr, xsettings ? &*xsettings : nullptr, false);
        following = true;
        started();
        g_main_loop_run(loop);
        if (displaySource != nullptr) {
            // The source holds a bare pointer to the watch, so it is detached before the watch
            // goes out of scope at the end of this block.
            g_source_destroy(displaySource);
            g_source_unref(displaySource);
        }
    }
    g_main_context_pop_thread_default(context);
}

void LinuxDesktopSettings::update(const SettingsPortal* portal, const XSettingsWatch* xsettings, bool notify)
{
    const auto xsettingsValues = xsettings ? xsettings->settings() : std::nullopt;
    // The portal's answer wins even when it is "not dark"; XSETTINGS are consulted when it gives
    // none. With the portal silent and a dark XSETTINGS theme, `dark` becomes true.
    std::optional<bool> dark = portal ? portal->darkColorScheme() : std::nullopt;
    if (!dark && xsettingsValues) {
        dark = xsettingsValues->darkTheme();
    }
    // One source saying that animations are off is enough. A source that does not state it counts
    // as neither on nor off.
    const bool reduce = (portal && portal->animationsEnabled() == false)
        || (xsettingsValues && xsettingsValues->animationsEnabled() == false);
    {
        const std::lock_guard lock(state->mutex);
        const bool look = dark.value_or(fallback.darkAppearance());
        if (look == state->dark && reduce == state->reduceMotion) {
            return;
        }
        state->dark = look;
        state->reduceMotion = reduce;
    }
    if (notify) {
        mainQueue.post([weak = std::weak_ptr(state)] {
            const auto shared = weak.lock();
            if (shared && shared->handler) {
                // A copy is called, so a handler that replaces itself through `setChangeHandler`
                // does not destroy the function that is running.
                auto handler = shared->handler;
                handler();
            }
        });
    }
}

} // namespace orvane
