#pragma once

#include "platform/RepeatingTimer.h"

#include <QTimer>

namespace orvane {

// A precise QTimer. Qt runs it in every nested loop too, so it keeps firing while a menu is open.
class QtRepeatingTimer final : public RepeatingTimer
{
public:
    QtRepeatingTimer();

    void start(double interval, std::function<void()> tick) override;
    void stop() override;

private:
    QTimer timer;
    std::function<void()> action;
};

} // namespace orvane
