#pragma once

#include "platform/qt/QtScreens.h"
#include "platform/x11/X11Compositor.h"
#include "platform/x11/X11WindowList.h"
#include "platform/x11/X11WindowOrdering.h"
#include "platform/x11/X11Workspace.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace orvane {

// The X11 services wired into Qt's event loop: our connection's events are read whenever its
// descriptor is readable and before the loop sleeps, the coordinates follow Qt's primary screen,
// and this program counts as frontmost while one of its menus, popups or dialogs is open.
class QtX11Desktop final : public QObject
{
public:
    // None when Qt does not run on X11 (XWayland counts as X11) or the display refuses us. The
    // terminal jobs know the terminals by the application ids `terminals`, which must outlive this.
    // `connection` is ours when it was opened already (before Qt, to learn whether there is a
    // display); else it is opened here.
    static std::unique_ptr<QtX11Desktop> open(const Workspace& processes, std::span<const std::string_view> terminals,
                                              std::unique_ptr<X11Connection> connection = nullptr);
    ~QtX11Desktop() override;

    const WindowList& windowList() const { return list; }
    X11Workspace& workspace() { return x11Workspace; }
    WindowOrdering& ordering() { return x11Ordering; }
    DesktopCompositor& compositor() { return x11Compositor; }
    const Screens& screens() const { return qtScreens; }

    // Whether one of this program's menus, popups or dialogs is open now.
    bool ownForegroundOpen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QtX11Desktop(std::unique_ptr<X11Connection> connection, const Workspace& processes,
                 std::span<const std::string_view> terminals);
    void followScreens();

    std::unique_ptr<X11Connection> connection;
    TerminalJobs terminalJobs;
    X11WindowList list;
    X11Workspace x11Workspace;
    X11WindowOrdering x11Ordering;
    X11Compositor x11Compositor;
    QtScreens qtScreens;
    QSocketNotifier readable;
    // Our menus, popups and dialogs that were shown, some perhaps hidden since: asked up to 30 times
    // a second, so the widgets are not walked each time.
    std::vector<QPointer<QWidget>> shownForeground;
};

} // namespace orvane
