#pragma once

#include <QWidget>

namespace orvane {

// Requests about our own windows that Qt offers no API for, sent on Qt's own X11 connection so they
// land in order with Qt's. Each does nothing when Qt does not run on X11.
struct QtX11Surface
{
    // Gives the window back the default input region, its bounding shape (the window, or its mask),
    // which follows every later size change. Qt sets a fixed rectangle of the size the window had
    // when it stopped letting input through.
    static void resetInputRegion(const QWidget& window);
    // Waits until the X server has carried out every request Qt sent, so that requests on another
    // connection come after them.
    static void finishRequests();
};

} // namespace orvane
