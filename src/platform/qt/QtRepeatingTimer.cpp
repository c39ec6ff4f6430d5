#include "platform/qt/QtRepeatingTimer.h"

#include <cmath>

namespace orvane {

QtRepeatingTimer::QtRepeatingTimer()
{
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
        if (action) {
            action();
        }
    });
}

void QtRepeatingTimer::start(double interval, std::function<void()> tick)
{
    action = std::move(tick);
    // Rounded up, so a 1/60 s timer never fires sooner than 1/60 s apart: callers that test
    // "at least 1/60 s since the last time" then see every tick as due.
    timer.start(static_cast<int>(std::ceil(interval * 1000)));
}

void QtRepeatingTimer::stop()
{
    timer.stop();
    action = nullptr;
}

} // namespace orvane
