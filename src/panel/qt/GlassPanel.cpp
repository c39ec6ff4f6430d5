#include "panel/qt/GlassPanel.h"

#include "panel/OrvaneLayout.h"
#include "platform/DesktopCompositor.h"
#include "platform/WindowOrdering.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/QtX11Surface.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace orvane {
namespace {

// Our windows that must stay over the panel: menus, the day picker, tool tips and dialogs.
bool standsOverPanel(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return window.isVisible()
        && (type == Qt::Popup || type == Qt::ToolTip || qobject_cast<const QDialog*>(&window) != nullptr);
}

} // namespace

GlassPanel::GlassPanel(WindowOrdering* ordering, DesktopCompositor* compositor, QWidget* parent)
    // A tool window: Qt closes every open menu when any other kind of top-level window is shown, and
    // the panel shows because a menu of ours opened.
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::NoDropShadowWindowHint)
    , ordering(ordering)
    , compositor(compositor)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    // The panel never becomes the active window, where Qt shows tool tips only.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // A window's visual is chosen once, when it is made: the window has an alpha channel wherever a
    // compositor may run, so that one starting later can show it translucent. While none runs, the
    // content paints every pixel opaque (an ARGB window shows its colours as they are, black where
    // it is clear) and the mask cuts the corners.
    setAttribute(Qt::WA_TranslucentBackground, compositor != nullptr);
    setWindowTitle(QStringLiteral("orvane"));
    resize(static_cast<int>(OrvaneLayout::panelWidth), 340);
    if (compositor != nullptr) {
        compositorChanges = compositor->subscribeChange([this] { followCompositor(); });
        followCompositor();
    }
}

BackdropSurface GlassPanel::surfaceOf(const QWidget& widget)
{
    if (const auto* panel = dynamic_cast<const GlassPanel*>(widget.window())) {
        return panel->surface();
    }
    return widget.window()->testAttribute(Qt::WA_TranslucentBackground) ? BackdropSurface::blurred
                                                                        : BackdropSurface::opaque;
}

void GlassPanel::followCompositor()
{
    BackdropSurface now = BackdropSurface::opaque;
    if (compositor->running()) {
        now = compositor->blursBehind() ? BackdropSurface::blurred : BackdropSurface::unblurred;
    }
    if (now == shownSurface) {
        return;
    }
    shownSurface = now;
    updateMask();
    // The whole content draws its backdrop again for the new surface.
    update();
}

PanelDragTarget GlassPanel::dragTarget()
{
    return {[this] { return frame(); }, [this](const ScreenRect& moved) { applyManagedFrame(moved); },
            [this] {
                if (onDragStart) {
                    onDragStart();
                }
            },
            [this] {
                if (onDragEnd) {
                    onDragEnd();
                }
            }};
}

void GlassPanel::restoreManagedFrame()
{
    if (applying || !managed || frame() == *managed) {
        return;
    }
    applying = true;
    setGeometryDirectly(*managed);
    managed = frame();
    applying = false;
}

void GlassPanel::setContentView(QWidget* view)
{
    content = view;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
}

void GlassPanel::setFrame(const ScreenRect& newFrame)
{
    if (frameChangeAllowed()) {
        setGeometryDirectly(newFrame);
    }
}

void GlassPanel::setFrameOrigin(ScreenPoint origin)
{
    if (frameChangeAllowed()) {
        const ScreenRect current = frame();
        setGeometryDirectly({origin.x, origin.y, current.width, current.height});
    }
}

void GlassPanel::setFrameTopLeftPoint(ScreenPoint topLeft)
{
    if (frameChangeAllowed()) {
        const ScreenRect current = frame();
        setGeometryDirectly({topLeft.x, topLeft.y - current.height, current.width, current.height});
    }
}

void GlassPanel::setContentSize(ScreenSize size)
{
    if (frameChangeAllowed()) {
        // The top edge stays, as a window's does when its content is resized.
        const ScreenRect current = frame();
        setGeometryDirectly({current.x, current.maxY() - size.height, size.width, size.height});
    }
}

ScreenRect GlassPanel::frame() const
{
    return QtScreens::toScreen(geometry());
}

void GlassPanel::applyManagedFrame(const ScreenRect& newFrame)
{
    applying = true;
    setGeometryDirectly(newFrame);
    managed = frame();
    applying = false;
}

void GlassPanel::setAlphaValue(double value)
{
    alpha = value;
    setWindowOpacity(value);
}

bool GlassPanel::isOnScreen() const
{
    return isVisible();
}

void GlassPanel::orderAbove(std::uint32_t host)
{
    showUnordered();
    if (ordering != nullptr) {
        ordering->placeAbove(winId(), host);
        keepUnderOwnWindows();
    }
}

void GlassPanel::orderFrontRegardless()
{
    showUnordered();
    if (ordering != nullptr) {
        ordering->bringToFront(winId());
        keepUnderOwnWindows();
    } else {
        raise();
    }
}

void GlassPanel::setShadow(bool shadow)
{
    if (compositor != nullptr) {
        compositor->setShadow(serverWindow(), shadow);
    }
}

std::uint64_t GlassPanel::serverWindow()
{
    const WId window = winId();
    QtX11Surface::finishRequests();
    return window;
}

void GlassPanel::showUnordered()
{
    if (isVisible()) {
        return;
    }
    show();
    // Qt raises a tool window it shows; the ordering that follows goes through another connection
    // and must come after that.
    if (ordering != nullptr) {
        QtX11Surface::finishRequests();
    }
}

void GlassPanel::keepUnderOwnWindows()
{
    std::vector<std::uint64_t> over;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // WORKAROUND: a tool tip's window is made again for its screen, and the widget keeps the
        // number of the first one; its QWindow knows the window that is shown.
        if (window != this && standsOverPanel(*window) && window->windowHandle() != nullptr) {
            over.push_back(window->windowHandle()->winId());
        }
    }
    if (!over.empty()) {
        ordering->keepUnder(winId(), over);
    }
}

void GlassPanel::orderOut()
{
    hide();
}

void GlassPanel::setIgnoresMouseEvents(bool ignores)
{
    ignoresMouse = ignores;
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    // The window's input region goes too, so clicks reach the windows below it.
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowTransparentForInput, ignores);
    }
    if (!ignores) {
        QtX11Surface::resetInputRegion(*this);
    }
}

double GlassPanel::backingScaleFactor() const
{
    return devicePixelRatioF();
}

std::optional<double> GlassPanel::fittingContentHeight()
{
    if (content == nullptr) {
        return std::nullopt;
    }
    const int width = static_cast<int>(OrvaneLayout::panelWidth);
    if (content->hasHeightForWidth()) {
        return content->heightForWidth(width);
    }
    return content->sizeHint().height();
}

void GlassPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    restoreManagedFrame();
}

void GlassPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content != nullptr) {
        content->setGeometry(rect());
    }
    updateMask();
    restoreManagedFrame();
}

void GlassPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked for even while no compositor runs, so that one that starts later finds it.
    if (compositor != nullptr) {
        compositor->requestBlurBehind(serverWindow());
    }
    // Override-redirect windows keep the input region they were mapped with.
    setIgnoresMouseEvents(ignoresMouse);
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    // The content paints the panel; a translucent window starts clear, an opaque one needs a ground
    // under the rounded mask.
    if (shownSurface == BackdropSurface::opaque) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
    }
}

void GlassPanel::setGeometryDirectly(const ScreenRect& newFrame)
{
    setGeometry(QtScreens::fromScreen(newFrame));
}

void GlassPanel::updateMask()
{
    if (shownSurface != BackdropSurface::opaque) {
        clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), OrvaneLayout::cornerRadius, OrvaneLayout::cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace orvane
