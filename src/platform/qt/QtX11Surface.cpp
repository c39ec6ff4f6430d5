#include "platform/qt/QtX11Surface.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

namespace orvane {
namespace {

xcb_connection_t* qtConnection()
{
    // WORKAROUND: the offscreen platform answers for the X11 interface too, without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr) {
        return nullptr;
    }
    return x11->connection();
}

} // namespace

void QtX11Surface::resetInputRegion(const QWidget& window)
{
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    // A mask of none puts the input region back to its default.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, static_cast<xcb_window_t>(window.winId()), 0, 0,
                   XCB_NONE);
    xcb_flush(connection);
}

void QtX11Surface::finishRequests()
{
    if (xcb_connection_t* connection = qtConnection()) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
}

} // namespace orvane
