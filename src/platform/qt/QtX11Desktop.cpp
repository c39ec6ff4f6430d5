#include "platform/qt/QtX11Desktop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace orvane {
namespace {

double uptime()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

bool opensForeground(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->isWindow()
        && (widget->windowType() == Qt::Popup || qobject_cast<const QDialog*>(widget) != nullptr);
}

} // namespace

std::unique_ptr<QtX11Desktop> QtX11Desktop::open(const Workspace& processes,
                                                 std::span<const std::string_view> terminals,
                                                 std::unique_ptr<X11Connection> connection)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    if (!connection) {
        connection = X11Connection::open();
    }
    if (!connection) {
        return nullptr;
    }
    return std::unique_ptr<QtX11Desktop>(new QtX11Desktop(std::move(connection), processes, terminals));
}

QtX11Desktop::QtX11Desktop(std::unique_ptr<X11Connection> connection, const Workspace& processes,
                           std::span<const std::string_view> terminals)
    : connection(std::move(connection))
    , terminalJobs(processes, terminals, "/proc", uptime)
    , list(*this->connection, &terminalJobs)
    , x11Workspace(*this->connection, processes, uptime)
    , x11Ordering(*this->connection)
    , x11Compositor(*this->connection)
    // Where the primary screen lies, and its scale, tell how X pixels become screen points.
    , qtScreens([this] { followScreens(); })
    , readable(this->connection->fileDescriptor(), QSocketNotifier::Read)
{
    connect(&readable, &QSocketNotifier::activated, this, [this] { this->connection->dispatch(); });
    // Replies read while waiting leave their events in xcb's queue, where the descriptor no longer
    // tells of them. Whatever is still unread keeps the descriptor readable, and the loop does not
    // sleep on it.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { this->connection->dispatchQueued(); });
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (opensForeground(window)) {
            shownForeground.emplace_back(window);
        }
    }
    x11Workspace.setOwnForeground([this] { return ownForegroundOpen(); });
    qApp->installEventFilter(this);
    followScreens();
}

QtX11Desktop::~QtX11Desktop()
{
    qApp->removeEventFilter(this);
}

bool QtX11Desktop::ownForegroundOpen()
{
    if (QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr) {
        return true;
    }
    std::erase_if(shownForeground,
                  [](const QPointer<QWidget>& window) { return window.isNull() || !window->isVisible(); });
    return !shownForeground.empty();
}

bool QtX11Desktop::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && opensForeground(watched)) {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show
            && std::find(shownForeground.begin(), shownForeground.end(), window) == shownForeground.end()) {
            shownForeground.emplace_back(window);
        }
        // After the event: a popup that hides is still the active popup while it is told.
        QTimer::singleShot(0, this, [this] { x11Workspace.ownForegroundChanged(); });
    }
    return QObject::eventFilter(watched, event);
}

void QtX11Desktop::followScreens()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return;
    }
    const double scale = primary->devicePixelRatio();
    const QRect geometry = primary->geometry();
    // Qt's points times its device pixel ratio are X pixels.
    connection->setCoordinates(scale, (geometry.y() + geometry.height()) * scale);
}

} // namespace orvane
