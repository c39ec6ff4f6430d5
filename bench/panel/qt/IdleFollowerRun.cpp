// A measured run: the panel docked beside a still xterm for a given number of seconds, then the
// process's own CPU time and the window traffic the panel caused. With --no-follower the same
// desktop and Qt run without a follower, as the yardstick.
#include "host/TerminalApplications.h"
#include "model/MeterModelHarness.h"
#include "panel/WindowFollower.h"
#include "panel/qt/GlassPanel.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/qt/QtX11Desktop.h"
#include "support/desktop/DesktopFollower.h"
#include "support/desktop/DesktopSession.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace orvane;

namespace {

// User plus system time of this process over all its threads; xterm and the X server are not in
// it. The value counts from process start, so a span is the difference of two calls.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The panel as the follower sees it, counting the window traffic it asks for.
class CountingPanel final : public FollowedPanel
{
public:
    // Holds only a reference, so the glass panel must outlive this wrapper. Reads pass through
    // uncounted; requests that change the window are counted first and then passed on.
    explicit CountingPanel(GlassPanel& panel)
        : panel(panel)
    {
    }
    ScreenRect frame() const override { return panel.frame(); }
    // Counts every request, even one that repeats the current frame.
    void applyManagedFrame(const ScreenRect& frame) override
    {
        ++frames;
        panel.applyManagedFrame(frame);
    }
    double alphaValue() const override { return panel.alphaValue(); }
    void setAlphaValue(double alpha) override
    {
        ++other;
        panel.setAlphaValue(alpha);
    }
    WindowLevel level() const override { return panel.level(); }
    void setLevel(WindowLevel level) override
    {
        ++other;
        panel.setLevel(level);
    }
    bool isOnScreen() const override { return panel.isOnScreen(); }
    // Both ways of raising the panel share one count, while hiding it goes under other.
    void orderAbove(std::uint32_t host) override
    {
        ++restacks;
        panel.orderAbove(host);
    }
    void orderFrontRegardless() override
    {
        ++restacks;
        panel.orderFrontRegardless();
    }
    void orderOut() override
    {
        ++other;
        panel.orderOut();
    }
    bool ignoresMouseEvents() const override { return panel.ignoresMouseEvents(); }
    void setIgnoresMouseEvents(bool ignores) override
    {
        ++other;
        panel.setIgnoresMouseEvents(ignores);
    }
    double backingScaleFactor() const override { return panel.backingScaleFactor(); }
    std::optional<double> fittingContentHeight() override { return panel.fittingContentHeight(); }

    GlassPanel& panel;
    int frames = 0;
    int restacks = 0;
    int other = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const bool withFollower = !(argc > 2 && std::strcmp(argv[2], "--no-follower") == 0);
    testing::DesktopSession session;
    session.enter();
    // Must come before the QApplication, which picks its platform plugin when constructed. The
    // desktop below works through X11, hence xcb.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    session.start({"xterm", "-T", "claude", "-geometry", "80x24+100+100"});
    // A count of one shows Qt the program name alone and keeps the run's own arguments from it. Qt
    // holds a reference to this variable, so it has to live as long as the application.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    LinuxWorkspace processes;
    auto desktop = QtX11Desktop::open(processes, TerminalApplications::applicationIDs);
    // Waits for a listed window, so that the follower has a host to find when it starts.
    testing::DesktopSession::waitFor([&] { return !desktop->windowList().windows(true).empty(); }, 10);

    testing::MeterModelHarness harness;
    auto model = harness.make();
    model->onlyForeground = false;
    GlassPanel glass(&desktop->ordering(), &desktop->compositor());
    CountingPanel panel(glass);
    // Declared after the panel, the model and the harness it uses, so it is destroyed before them.
    std::unique_ptr<WindowFollower> follower;
    if (withFollower) {
        auto services = testing::desktopFollowerServices(*desktop, processes, harness.defaults, harness.mainQueue);
        follower = std::make_unique<WindowFollower>(panel, *model, std::move(services));
    } else {
        // The panel is shown directly, bypassing the counting wrapper, so all three counts stay
        // zero in the yardstick run.
        glass.show();
    }
    // Settle, then measure the still host only.
    QTimer::singleShot(1000, [&] {
        // The CPU reading and the counters restart together, which leaves startup and the first
        // docking second out of both.
        const double cpuBefore = cpuSeconds();
        panel.frames = panel.restacks = panel.other = 0;
        // cpuBefore is copied because the outer lambda has returned when this timer fires. The
        // references are to locals of main, which live until exec returns.
        QTimer::singleShot(static_cast<int>(seconds * 1000), [&, cpuBefore] {
            const double used = cpuSeconds() - cpuBefore;
            // For example, 0.05 s of CPU over 10 s prints as 0.50 %.
            std::printf("idle %.1f s: %.3f s cpu (%.2f %% of one core); frames applied %d, restacks %d, other %d\n",
                        seconds, used, 100 * used / seconds, panel.frames, panel.restacks, panel.other);
            QApplication::quit();
        });
    });
    // The timers fire only inside this loop, so the run lasts about one second longer than the
    // measured time.
    return QApplication::exec();
}
