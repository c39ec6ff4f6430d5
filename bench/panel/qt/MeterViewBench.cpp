#include "model/MeterModel.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/MeterContent.h"
#include "panel/qt/MeterView.h"
#include "panel/qt/PanelClock.h"
#include "panel/qt/PanelTestModel.h"
#include "panel/qt/SpeedReading.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <QPaintEvent>
#include <QTest>
#include <map>

namespace orvane {
namespace {

// Counts the paint events of every widget and the area they cover, in the panel's points.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget& panel)
        : panel(panel)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    int paints = 0;
    std::map<const QWidget*, int> paintsOf;
    std::map<const QWidget*, std::vector<double>> paintTimes;
    QRegion covered;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            ++paints;
            ++paintsOf[widget];
            paintTimes[widget].push_back(PanelClock::now());
            const QRect rect = static_cast<QPaintEvent*>(event)->rect();
            covered += QRect(widget->mapTo(&panel, rect.topLeft()), rect.size());
        }
        return false;
    }

private:
    QWidget& panel;
};

struct ShownPanel
{
    ShownPanel()
    {
        fixture.loaded();
        view = std::make_unique<MeterView>(fixture.model);
        view->resize(view->sizeHint());
        view->show();
        fixture.settle();
        QTest::qWait(500);
    }

    testing::PanelTestModel fixture;
    std::unique_ptr<MeterView> view;
};

// A shown panel that nothing changes draws nothing of its own.
void idleViewRepaints(benchmark::State& state)
{
    ShownPanel panel;
    for (auto _ : state) {
        PaintCounter counter(*panel.view);
        QTest::qWait(1000);
        state.counters["paints per second"] = counter.paints;
    }
}
BENCHMARK(idleViewRepaints)->Iterations(1)->Unit(benchmark::kMillisecond);

// One new speed repaints that speed's text (and what lies under it) at most 60 times a second for
// the length of one change, and nothing else.
void oneNumberChange(benchmark::State& state)
{
    ShownPanel panel;
    ChangingText* speed = panel.view->presentedContent()->speedReading()->valueText();
    for (auto _ : state) {
        UsageSnapshot snapshot = *panel.fixture.model->snapshot;
        snapshot.historySpeed = snapshot.historySpeed.value_or(0) + 1.5;
        PaintCounter counter(*panel.view);
        panel.fixture.model->snapshot = snapshot;
        QTest::qWait(600);
        const std::vector<double>& times = counter.paintTimes[speed];
        const QRect place(speed->mapTo(panel.view.get(), QPoint()), speed->size());
        state.counters["text frames"] = static_cast<double>(times.size());
        state.counters["text frames per second"]
            = times.size() > 1 ? static_cast<double>(times.size() - 1) / (times.back() - times.front()) : 0;
        state.counters["seconds animated"] = times.size() > 1 ? times.back() - times.front() : 0;
        // Widgets under a translucent text repaint the same rectangle beneath it.
        state.counters["widgets painted"] = static_cast<double>(counter.paintsOf.size());
        state.counters["points painted outside the text"] = [&] {
            double area = 0;
            for (const QRect& rect : counter.covered.subtracted(QRegion(place))) {
                area += rect.width() * rect.height();
            }
            return area;
        }();
    }
}
BENCHMARK(oneNumberChange)->Iterations(1)->Unit(benchmark::kMillisecond);

// One whole model publish, read by the view and laid out again, alternating between two days' worth
// of numbers so every text has a new value.
void publishRelayout(benchmark::State& state)
{
    ShownPanel panel;
    const UsageSnapshot first = *panel.fixture.model->snapshot;
    UsageSnapshot second = first;
    second.historySpeed = first.historySpeed.value_or(0) * 0.5;
    second.todayTokens = first.todayTokens * 2;
    second.threadTokens = first.threadTokens.value_or(0) + 999;
    std::reverse(second.models.begin(), second.models.end());
    bool flip = false;
    for (auto _ : state) {
        panel.fixture.model->snapshot = flip ? first : second;
        flip = !flip;
        panel.view->refreshNow();
        panel.view->measuringContent()->layout()->activate();
        panel.view->presentedContent()->layout()->activate();
    }
}
BENCHMARK(publishRelayout)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The yardstick of a whole run of the publishes: the same shown panel, published to once.
void panelSetUp(benchmark::State& state)
{
    ShownPanel panel;
    for (auto _ : state) {
        panel.view->refreshNow();
    }
}
BENCHMARK(panelSetUp)->Iterations(1)->Unit(benchmark::kMicrosecond);

// The publishes with no view reading them.
void publishWithoutView(benchmark::State& state)
{
    testing::PanelTestModel fixture;
    fixture.loaded();
    const UsageSnapshot first = *fixture.model->snapshot;
    UsageSnapshot second = first;
    second.todayTokens = first.todayTokens * 2;
    bool flip = false;
    for (auto _ : state) {
        fixture.model->snapshot = flip ? first : second;
        flip = !flip;
        benchmark::DoNotOptimize(fixture.model->dayTitle(UsageDayKind::total));
    }
}
BENCHMARK(publishWithoutView)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
