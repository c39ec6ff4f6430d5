#pragma once

#include "base/Environment.h"
#include "platform/DesktopSettings.h"
#include "platform/linux/EnvironmentDesktopSettings.h"

#include <memory>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace orvane {

class MainQueue;
class SettingsPortal;
class XSettingsWatch;

// The desktop's look and motion settings, from the first source that states them: the settings
// portal over D-Bus where one runs, then the XSETTINGS of the display's settings daemon, then the
// GTK_THEME of the environment. Both live sources are followed on a thread of their own, so a
// switch of the desktop's look reaches the change handler at once.
class LinuxDesktopSettings final : public DesktopSettings
{
public:
    // The process environment. Returns once the settings have been read.
    explicit LinuxDesktopSettings(MainQueue& mainQueue);
    LinuxDesktopSettings(MainQueue& mainQueue, Environment environment);
    ~LinuxDesktopSettings() override;

    LinuxDesktopSettings(const LinuxDesktopSettings&) = delete;
    LinuxDesktopSettings& operator=(const LinuxDesktopSettings&) = delete;

    bool darkAppearance() const override;
    bool reduceMotion() const override;
    void setChangeHandler(std::function<void()> handler) override;

private:
    // What posted notices share with this object; they may run after it is gone.
    struct State
    {
        mutable std::mutex mutex;
        bool dark = false;
        bool reduceMotion = false;
        // Only touched on the main thread.
        std::function<void()> handler;
    };

    MainQueue& mainQueue;
    Environment environment;
    EnvironmentDesktopSettings fallback;
    std::shared_ptr<State> state = std::make_shared<State>();
    GMainContext* context;
    GMainLoop* loop;
    std::thread worker;

    void run(std::function<void()> started);
    void update(const SettingsPortal* portal, const XSettingsWatch* xsettings, bool notify);
};

} // namespace orvane
