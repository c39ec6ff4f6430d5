#include "platform/qt/QtMainQueue.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace orvane {

QtMainQueue::QtMainQueue()
{
    context.moveToThread(QCoreApplication::instance()->thread());
}

void QtMainQueue::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(&context, std::move(work), Qt::QueuedConnection);
}

void QtMainQueue::postAfter(double seconds, std::function<void()> work)
{
    const auto delay = std::chrono::milliseconds(static_cast<long long>(std::ceil(std::max(seconds, 0.0) * 1000)));
    // A timer needs the event loop of the thread that starts it, so it is started on the main thread.
    post([this, delay, work = std::move(work)]() mutable { QTimer::singleShot(delay, &context, std::move(work)); });
}

} // namespace orvane
