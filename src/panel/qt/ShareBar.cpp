/*
 * Draws a share as a capsule filling a track and glides the fill to each new share. setShare()
 * sets the target fraction and starts the timer, step() works out the shown fraction from the time
 * elapsed, and paintEvent() draws whatever is shown at that moment. Assistive technology is told
 * the target, so it does not hear the values in between.
 */
#include "panel/qt/ShareBar.h"

#include "panel/PanelMeasures.h"
#include "panel/TextChangeState.h"
#include "panel/qt/PanelClock.h"
#include "panel/qt/ShareBarAccessible.h"

#include <QAccessible>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace orvane {
namespace {

constexpr double trackOpacity = 0.08;
constexpr double fillOpacity = 0.48;
// Measured as a fraction of the bar: at 200 points wide, the glide ends within 0.1 point of its
// target.
constexpr double settled = 0.0005;

} // namespace

ShareBar::ShareBar(QWidget* parent)
    : QWidget(parent)
{
    // Qt asks its factories for every widget's accessible form; share bars answer with their value.
    [[maybe_unused]] static const bool factory = (QAccessible::installFactory(&ShareBarAccessible::create), true);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(17);
    connect(&timer, &QTimer::timeout, this, [this] { step(); });
}

long ShareBar::spokenPercent() const
{
    return std::lround(target * 100);
}

void ShareBar::setShare(double value, double total)
{
    const double fraction = PanelMeasures::shareFraction(value, total);
    // The target starts at 0, so without the placed check a first share of 0 would never mark the
    // bar as placed.
    if (placed && fraction == target) {
        return;
    }
    const long spoken = spokenPercent();
    target = fraction;
    // Only a change of whole percentage is announced: going from 0.412 to 0.414 stays at 41 and
    // sends nothing.
    if (spokenPercent() != spoken && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, QVariant::fromValue(spokenPercent()));
        QAccessible::updateAccessibility(&event);
    }
    // The first share a bar gets is where it starts; only later changes glide.
    if (!placed || environment.reduceMotion) {
        placed = true;
        shown = target;
        timer.stop();
        update();
        return;
    }
    // Starting from the drawn fraction keeps a change made during a glide from jumping.
    from = shown;
    startedAt = PanelClock::now();
    timer.start();
}

void ShareBar::setEnvironment(const PanelEnvironment& changed)
{
    environment = changed;
    update();
}

void ShareBar::step()
{
    // A critically damped spring whose response is one text change.
    const double frequency = 2 * std::numbers::pi / TextChangeState::duration;
    const double elapsed = PanelClock::now() - startedAt;
    // The curve is computed from the start time, so late or dropped ticks do not slow it. At zero
    // elapsed it gives from; after one full duration (1 + 2π)·e^(−2π), about 1.4% of the change,
    // is left.
    shown = target + (from - target) * (1 + frequency * elapsed) * std::exp(-frequency * elapsed);
    if (std::abs(shown - target) < settled) {
        shown = target;
        timer.stop();
    }
    update();
}

double ShareBar::fillWidth() const
{
    return PanelMeasures::shareBarFill(width(), shown);
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = height / 2.0;
    painter.setBrush(environment.ink(trackOpacity));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(environment.ink(fillOpacity));
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(), height), radius, radius);
}

} // namespace orvane
