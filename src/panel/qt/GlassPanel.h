#pragma once

#include "panel/BackdropSurface.h"
#include "panel/FollowedPanel.h"
#include "panel/qt/PanelDragTarget.h"
#include "platform/NoticeSubscription.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace orvane {

class DesktopCompositor;
class WindowOrdering;

// The panel's window: frameless, never focused, and not managed by the window manager
// (override-redirect), which is the only kind of window that can sit directly above one given host
// window. Translucent while a compositor runs; drawn opaque with rounded corners cut by a window
// mask while none does, switching at once when a compositor starts or stops. Once the program
// placed it, only `applyManagedFrame` moves or resizes it: any other move or resize, Qt's own sizing
// to the content included, is undone.
class GlassPanel final : public QWidget, public FollowedPanel
{
public:
    // Both may be null (offscreen, or no X11): then Qt orders the window and it is drawn opaque.
    GlassPanel(WindowOrdering* ordering, DesktopCompositor* compositor, QWidget* parent = nullptr);

    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;

    const std::optional<ScreenRect>& managedFrame() const { return managed; }
    bool applyingFrame() const { return applying; }

    // What the drag handle moves: this window, through its managed frame, telling `onDragStart` and
    // `onDragEnd` as they are set when the drag runs.
    PanelDragTarget dragTarget();
    // Puts the window back on its managed frame; called whenever it was moved or resized.
    void restoreManagedFrame();
    // The content, laid over the whole window and measured by `fittingContentHeight`.
    void setContentView(QWidget* content);
    // Asks the compositor for its shadow under the panel, or not.
    void setShadow(bool shadow);

    // Frame changes that pass only before the first managed frame (the shell's set-up).
    void setFrame(const ScreenRect& frame);
    void setFrameOrigin(ScreenPoint origin);
    void setFrameTopLeftPoint(ScreenPoint topLeft);
    void setContentSize(ScreenSize size);

    // FollowedPanel
    ScreenRect frame() const override;
    void applyManagedFrame(const ScreenRect& frame) override;
    double alphaValue() const override { return alpha; }
    void setAlphaValue(double value) override;
    WindowLevel level() const override { return windowLevel; }
    void setLevel(WindowLevel level) override { windowLevel = level; }
    bool isOnScreen() const override;
    void orderAbove(std::uint32_t host) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool ignoresMouseEvents() const override { return ignoresMouse; }
    void setIgnoresMouseEvents(bool ignores) override;
    double backingScaleFactor() const override;
    std::optional<double> fittingContentHeight() override;

    // How the desktop shows the window now, which the content's backdrop follows.
    BackdropSurface surface() const { return shownSurface; }
    bool translucent() const { return shownSurface != BackdropSurface::opaque; }
    // The surface a widget is drawn on: its panel's, else translucent (blurred) when its window is.
    static BackdropSurface surfaceOf(const QWidget& widget);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WindowOrdering* ordering;
    DesktopCompositor* compositor;
    NoticeSubscription compositorChanges;
    BackdropSurface shownSurface = BackdropSurface::opaque;
    std::optional<ScreenRect> managed;
    bool applying = false;
    double alpha = 1;
    WindowLevel windowLevel = WindowLevel::normal;
    bool ignoresMouse = false;
    QWidget* content = nullptr;

    bool frameChangeAllowed() const { return !managed || applying; }
    // The window, made on Qt's connection: Qt's requests are done first, so that ours about it, on
    // another connection, come after.
    std::uint64_t serverWindow();
    // Maps the window where it is in the stacking order.
    void showUnordered();
    // Our menus, popups and dialogs stay over the panel however it was ordered.
    void keepUnderOwnWindows();
    void setGeometryDirectly(const ScreenRect& frame);
    void followCompositor();
    void updateMask();
};

} // namespace orvane
