#pragma once

#include "platform/MainQueue.h"

#include <QObject>

namespace orvane {

// The main queue on the Qt event loop. Work may be posted from any thread; it runs on the thread of
// the application object, in the order posted, and not after this queue is gone.
class QtMainQueue final : public MainQueue
{
public:
    QtMainQueue();

    void post(std::function<void()> work) override;
    void postAfter(double seconds, std::function<void()> work) override;

private:
    // Lives on the main thread; queued calls to it run there and die with it.
    QObject context;
};

} // namespace orvane
