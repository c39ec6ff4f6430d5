#include "app/LoadableModule.h"
#include "app/QuotaRows.h"
#include "app/qt/AppDelegate.h"
#include "app/qt/DesktopServices.h"
#include "app/qt/QuitSignals.h"
#include "base/Cancellation.h"
#include "base/Environment.h"
#include "base/WallClock.h"
#include "host/TerminalApplications.h"
#include "model/MeterModel.h"
#include "panel/WindowFollower.h"
#include "panel/qt/GlassPanel.h"
#include "platform/Accessibility.h"
#include "platform/DesktopSettings.h"
#include "platform/WindowList.h"
#include "platform/linux/FreeTypeFonts.h"
#include "platform/linux/InotifyFileWatch.h"
#include "platform/linux/JsonUserDefaults.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/ThreadSerialQueue.h"
#include "platform/linux/XdgLoginItems.h"
#include "platform/linux/XdgPaths.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/QtRepeatingTimer.h"
#include "platform/qt/QtX11Desktop.h"
#include "platform/x11/X11Connection.h"

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace orvane {
namespace {

// On a platform other than X11 (asked for through QT_QPA_PLATFORM) there are no host windows.
class NoWindows final : public WindowList
{
public:
    std::vector<WindowInfo> windows(bool) const override { return {}; }
    std::optional<WindowInfo> window(std::uint32_t) const override { return std::nullopt; }
};

// Our X11 connection, opened before Qt's: Qt's X11 plugin aborts the process when it finds no
// display, and failing here first gives a plain message.
std::unique_ptr<X11Connection> requireDisplay()
{
    auto connection = X11Connection::open();
    if (!connection) {
        throw std::runtime_error("orvane: no X display to show the meter on (is DISPLAY set?)");
    }
    return connection;
}

std::filesystem::path runningExecutable()
{
    std::error_code failure;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path() : executable;
}

double uptime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How long quitting waits for a refresh, a snapshot or a font read that is still running.
constexpr auto settlingTime = std::chrono::milliseconds(250);

// The desktop application: status item, panel and timers.
void runApplication(int argc, char** argv, const std::filesystem::path& codexHome,
                    const std::filesystem::path& database)
{
    // The panel docks to X11 windows, so the X11 plugin is used even under a Wayland session
    // (through XWayland); tests may ask for another platform themselves.
    std::unique_ptr<X11Connection> display;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        display = requireDisplay();
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setDesktopFileName(QStringLiteral("orvane"));
    // Closing the panel only hides it; the application ends through Quit.
    QApplication::setQuitOnLastWindowClosed(false);

    const XdgPaths paths;
    JsonUserDefaults defaults(paths, "orvane");
    QtMainQueue mainQueue;
    const DesktopServices desktop(mainQueue);
    LinuxWorkspace processes(processVariable, "/proc", desktop.settings);
    const auto x11 = QtX11Desktop::open(processes, TerminalApplications::applicationIDs, std::move(display));
    const NoWindows noWindows;
    Workspace& workspace = x11 ? static_cast<Workspace&>(x11->workspace()) : processes;
    InotifyFileWatch fileWatch;
    const FreeTypeFonts fonts;
    const auto executable = runningExecutable();

    // The model owns its queues; they are listed here so that quitting can stop them.
    std::vector<ThreadSerialQueue*> modelQueues;
    MeterServices services;
    services.makeQueue
        = [&modelQueues](const std::string& label, SerialQueue::Priority priority) -> std::unique_ptr<SerialQueue> {
        auto queue = std::make_unique<ThreadSerialQueue>(label, priority);
        modelQueues.push_back(queue.get());
        return queue;
    };
    services.mainQueue = &mainQueue;
    services.workspace = &workspace;
    services.windowList = x11 ? &x11->windowList() : &noWindows;
    services.accessibility = desktop.accessibility.get();
    services.paths = &paths;
    services.defaults = &defaults;
    services.fileWatch = &fileWatch;
    services.fonts = &fonts;
    services.ownResources = executable.parent_path() / ".." / "share" / "orvane";
    services.now = currentTime;
    services.uptime = uptime;
    services.environment = processVariable;
    const auto model = MeterModel::create(codexHome, database, std::move(services), &defaults);

    Cancellation quitting;
    ThreadSerialQueue quotaQueue("orvane.quota", SerialQueue::Priority::utility);
    QuotaRows::Readers readers;
    readers.captured = [&paths](AgentSource source) { return AgentQuota::read(source, paths); };
    readers.codexExecutable
        = [&workspace, &paths] { return CodexQuota::executable(workspace, paths, processVariable); };
    readers.codex = [root = codexHome, home = paths.home(), &quitting](const std::filesystem::path& program) {
        return CodexQuota::read(program, root, home, std::chrono::seconds(10), &quitting);
    };
    const auto quotas = QuotaRows::create(std::move(readers), quotaQueue, mainQueue, currentTime);

    XdgLoginItems loginItems(paths, executable);
    AppDelegate::Services shell {defaults, loginItems, quotas, executable, paths.home(), desktop.settings.get()};
    if (x11) {
        shell.ordering = &x11->ordering();
        shell.compositor = &x11->compositor();
        shell.activation = &x11->workspace();
        shell.makeFollower = [&](GlassPanel& panel, MeterModel& meter) {
            FollowerServices follow;
            follow.windowList = &x11->windowList();
            follow.workspace = &x11->workspace();
            follow.activation = &x11->workspace();
            follow.ordering = &x11->ordering();
            follow.screens = &x11->screens();
            follow.defaults = &defaults;
            follow.mainQueue = &mainQueue;
            follow.timer = std::make_unique<QtRepeatingTimer>();
            follow.uptime = uptime;
            const auto own = processes.runningApplication(getpid());
            follow.ownBundle = own ? std::optional(own->bundleIdentifier) : std::nullopt;
            return std::make_unique<WindowFollower>(panel, meter, std::move(follow));
        };
    }
    // Caught until the end, so that a second signal (a session sends SIGHUP after SIGTERM) cannot
    // cut the clean-up short.
    QPointer<AppDelegate> running;
    const QuitSignals quitSignals([&running] {
        if (running) {
            running->quit();
        }
    });
    {
        AppDelegate delegate(model, std::move(shell));
        running = &delegate;
        QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
        QApplication::exec();
    }
    // The panel and the tray item are gone. The Codex read is cancelled and ends at once, its server
    // ended and reaped; a model queue still busy after the settling time is left to the process's end.
    const auto settled = std::chrono::steady_clock::now() + settlingTime;
    quitting.cancel();
    quotaQueue.finish(ThreadSerialQueue::Deadline::max());
    // A refresh still reading or storing ends with the process: SQLite takes its unfinished
    // transaction back when the cache is next opened, and the files it read are read again then.
    if (!ThreadSerialQueue::finishAll(modelQueues, settled)) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

} // namespace
} // namespace orvane

// The desktop module's entry. The module is built with hidden visibility; this is the one symbol
// the modes module looks up.
extern "C" __attribute__((visibility("default"))) int
orvane_run_application(int argc, char** argv, const char* codexHome, const char* database)
{
    // Nothing may cross the C boundary: the executable and the module do not share their C++
    // runtime types.
    try {
        orvane::runApplication(argc, argv, codexHome, database);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "orvane: the application stopped on an unknown failure\n");
    }
    return 1;
}
