#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QTimer>
#include <QWidget>

namespace orvane {

// A thin capsule showing one model's share of the day: a faint track and a darker fill that is
// never narrower than a 3-point stub. Share changes glide on a critically damped spring as long as
// a text change; with reduce motion they jump.
class ShareBar final : public QWidget
{
public:
    static constexpr int height = 3;

    explicit ShareBar(QWidget* parent = nullptr);

    void setShare(double value, double total);
    // The share as assistive technology reads it, a whole percentage (ShareBarAccessible).
    long spokenPercent() const;
    void setEnvironment(const PanelEnvironment& environment);
    // The share drawn now, on its way to the one last set.
    double shownFraction() const { return shown; }
    double fillWidth() const;
    bool animating() const { return timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    PanelEnvironment environment;
    double target = 0;
    double shown = 0;
    double from = 0;
    double startedAt = 0;
    bool placed = false;
    QTimer timer;
};

} // namespace orvane
