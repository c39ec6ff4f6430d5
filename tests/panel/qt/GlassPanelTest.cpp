/*
 * Drives GlassPanel through its frame, drag, ordering, surface and content-height calls, with
 * fakes standing in for the desktop. FakeWindowOrdering records what the panel asks of the window
 * stack, and FakeCompositor lets a test switch compositing and blur and notify the panel. Tests
 * that need neither pass null for both, which leaves the panel opaque. Where Qt may deliver moves,
 * resizes or paints later, a test runs the event loop before it checks or starts counting.
 */
#include "panel/qt/GlassPanel.h"

#include "fakes/FakeWindowOrdering.h"
#include "platform/DesktopCompositor.h"
#include "support/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <tuple>

namespace orvane {
namespace {

class FakeCompositor final : public DesktopCompositor
{
public:
    bool running() const override { return on; }
    // Blur is reported only while the compositor runs, so blurs alone has no effect when on is
    // false.
    bool blursBehind() const override { return on && blurs; }
    // Every request is kept in order, so comparing the whole list also catches a repeated request.
    void requestBlurBehind(std::uint64_t window) override { blurred.push_back(window); }
    void setShadow(std::uint64_t, bool) override { }
    NoticeSubscription subscribeChange(std::function<void()> receiver) override
    {
        return changes.subscribe(std::move(receiver));
    }

    // Starts or stops, or changes its blur, and says so.
    void become(bool running, bool blurring = false)
    {
        // Both flags change before the notice goes out, so a receiver that queries the compositor
        // from its callback reads the new state.
        on = running;
        blurs = blurring;
        changes.send();
    }

    bool on = false;
    bool blurs = false;
    std::vector<std::uint64_t> blurred;
    Notices<> changes;
};

// Counts the geometry changes that reach a widget.
class GeometryEvents final : public QObject
{
public:
    explicit GeometryEvents(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Position and size arrive as separate events, so one frame change can add two to the
        // count.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            ++count;
        }
        return false;
    }
};

const ScreenRect placed {100, 120, 280, 300};

TEST(GlassPanelTest, FrameChangesPassOnlyUntilTheFirstManagedFrame)
{
    GlassPanel panel(nullptr, nullptr);
    panel.show();
    panel.setFrameOrigin({40, 50});
    EXPECT_EQ(panel.frame().origin(), (ScreenPoint {40, 50}));
    panel.setContentSize({280, 200});
    EXPECT_EQ(panel.frame().size(), (ScreenSize {280, 200}));

    // From here on the managed frame owns the geometry: the four setters below are ignored,
    // although the same kinds of call worked above.
    panel.applyManagedFrame(placed);
    EXPECT_EQ(panel.managedFrame(), placed);
    // The applying state must not outlast the call that set it.
    EXPECT_FALSE(panel.applyingFrame());
    panel.setFrameOrigin({0, 0});
    panel.setFrame({10, 10, 500, 500});
    panel.setFrameTopLeftPoint({300, 300});
    panel.setContentSize({280, 90});
    EXPECT_EQ(panel.frame(), placed);

    // Qt's own moves and resizes (a layout sizing the window to its content) are undone.
    panel.resize(280, 90);
    // The loop gets a turn before the check, so a correction that is queued rather than made at
    // once also counts.
    QApplication::processEvents();
    EXPECT_EQ(panel.frame(), placed);
    panel.move(5, 5);
    QApplication::processEvents();
    EXPECT_EQ(panel.frame(), placed);
}

TEST(GlassPanelTest, TheDragTargetMovesThePanelThroughItsManagedFrame)
{
    GlassPanel panel(nullptr, nullptr);
    panel.show();
    std::vector<std::string> told;
    const PanelDragTarget target = panel.dragTarget();
    // No callback is set yet, so this start must do nothing; told stays empty.
    target.onDragStart();
    panel.onDragStart = [&] { told.push_back("start"); };
    panel.onDragEnd = [&] { told.push_back("end"); };
    // The target was taken before the callbacks were assigned, so it has to look them up on the
    // panel at the time of the call. A copy made in dragTarget() would leave told empty.
    target.onDragStart();
    target.applyManagedFrame(placed);
    target.onDragEnd();
    EXPECT_EQ(told, (std::vector<std::string> {"start", "end"})) << "the callbacks as they are when the drag runs";
    EXPECT_EQ(target.frame(), placed);
    EXPECT_EQ(panel.managedFrame(), placed);
}

TEST(GlassPanelTest, RestoringTouchesTheWindowOnlyWhenItLeftItsManagedFrame)
{
    GlassPanel panel(nullptr, nullptr);
    panel.show();
    // Without a managed frame this call has no effect, and it must not pin the panel either: the
    // next setFrameOrigin still moves it.
    panel.restoreManagedFrame();
    panel.setFrameOrigin({40, 50});
    EXPECT_EQ(panel.frame().origin(), (ScreenPoint {40, 50})) << "nothing to restore yet";

    panel.applyManagedFrame(placed);
    // Events left from applying the frame are delivered before the counter is installed, so the
    // zero below speaks for restoreManagedFrame alone.
    QApplication::processEvents();
    GeometryEvents events(panel);
    panel.restoreManagedFrame();
    QApplication::processEvents();
    EXPECT_EQ(events.count, 0);
}

TEST(GlassPanelTest, OrderingGoesThroughTheDesktopAndShowsThePanel)
{
    testing::FakeWindowOrdering ordering;
    GlassPanel panel(&ordering, nullptr);
    EXPECT_FALSE(panel.isOnScreen());
    panel.orderAbove(42);
    EXPECT_TRUE(panel.isOnScreen());
    ASSERT_EQ(ordering.placed.size(), 1u);
    EXPECT_EQ(ordering.placed.front(), std::pair(static_cast<std::uint64_t>(panel.winId()), std::uint32_t {42}));
    panel.orderFrontRegardless();
    // The list holds one entry, so orderAbove did not raise the panel as well; only
    // orderFrontRegardless does.
    EXPECT_EQ(ordering.raised, std::vector<std::uint64_t> {panel.winId()});
    panel.orderOut();
    EXPECT_FALSE(panel.isOnScreen());

    panel.setIgnoresMouseEvents(true);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TransparentForMouseEvents));
    panel.setAlphaValue(0.25);
    EXPECT_DOUBLE_EQ(panel.alphaValue(), 0.25);
    EXPECT_EQ(panel.windowFlags() & Qt::BypassWindowManagerHint, Qt::BypassWindowManagerHint)
        << "override-redirect on X11";
}

// The panel shows because a menu of ours opened: the menu stays open, and over the panel.
TEST(GlassPanelTest, ShowingThePanelLeavesAnOpenMenuOpenAndOverIt)
{
    testing::FakeWindowOrdering ordering;
    GlassPanel panel(&ordering, nullptr);
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    panel.orderFrontRegardless();
    EXPECT_TRUE(menu.isVisible());
    // One record pairs the panel with the native ids of the open menus it must stay under.
    ASSERT_EQ(ordering.keptUnder.size(), 1u);
    EXPECT_EQ(ordering.keptUnder.front(),
              std::pair(static_cast<std::uint64_t>(panel.winId()),
                        std::vector<std::uint64_t> {menu.windowHandle()->winId()}));
    menu.close();
    panel.orderAbove(42);
    // The size is still 1 from the earlier call: with the menu closed, orderAbove adds no record.
    EXPECT_EQ(ordering.keptUnder.size(), 1u) << "nothing of ours to stay under";
}

TEST(GlassPanelTest, TranslucentWithACompositorElseOpaqueWithRoundedCorners)
{
    GlassPanel opaque(nullptr, nullptr);
    opaque.resize(280, 300);
    opaque.show();
    EXPECT_FALSE(opaque.translucent());
    EXPECT_FALSE(opaque.mask().contains(QPoint(1, 1))) << "the corner is cut";
    EXPECT_TRUE(opaque.mask().contains(QPoint(140, 150)));

    FakeCompositor compositor;
    // The flag is set directly, with no notice, so the panel has to read the compositor's state
    // for itself.
    compositor.on = true;
    GlassPanel glass(nullptr, &compositor);
    glass.resize(280, 300);
    glass.show();
    EXPECT_TRUE(glass.translucent());
    EXPECT_EQ(glass.surface(), BackdropSurface::unblurred) << "a compositor that does not say it blurs";
    EXPECT_TRUE(glass.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(glass.mask().isEmpty());
    // Blur is requested exactly once, even though this compositor does not report that it blurs.
    EXPECT_EQ(compositor.blurred, std::vector<std::uint64_t> {glass.winId()});
}

TEST(GlassPanelTest, ACompositorThatStartsOrStopsIsFollowedAtOnce)
{
    FakeCompositor compositor;
    GlassPanel panel(nullptr, &compositor);
    auto* content = new QLabel(QStringLiteral("content"));
    panel.setContentView(content);
    panel.resize(280, 300);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.surface(), BackdropSurface::opaque);
    // Qt chooses a native window's format when it creates the window, so the attribute is needed
    // while the compositor is still off; the mask gives the opaque look meanwhile.
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground)) << "made able to turn translucent";
    EXPECT_FALSE(panel.mask().contains(QPoint(1, 1)));

    // The steps cover gaining blur while running, stopping, and going from stopped straight to
    // blurred without passing through unblurred.
    const std::vector<std::tuple<bool, bool, BackdropSurface>> steps {
        {true, false, BackdropSurface::unblurred},
        {true, true, BackdropSurface::blurred},
        {false, false, BackdropSurface::opaque},
        {true, true, BackdropSurface::blurred},
    };
    for (const auto& [running, blurring, surface] : steps) {
        compositor.become(running, blurring);
        // No events are processed after become, so the surface, the content's view of it and the
        // mask must all change within the notice itself.
        EXPECT_EQ(panel.surface(), surface) << running << blurring;
        EXPECT_EQ(GlassPanel::surfaceOf(*content), surface) << "the content draws for the panel's surface";
        EXPECT_EQ(panel.mask().isEmpty(), surface != BackdropSurface::opaque) << running << blurring;
    }
}

TEST(GlassPanelTest, TheFittingHeightIsTheContentsForThePanelWidth)
{
    GlassPanel panel(nullptr, nullptr);
    // With no content there is no height to report, which is kept distinct from a height of zero.
    EXPECT_EQ(panel.fittingContentHeight(), std::nullopt);
    auto* label = new QLabel(QStringLiteral("A long line of text that wraps at the panel's width of 280 points, "
                                            "and so takes more than one line."));
    label->setWordWrap(true);
    panel.setContentView(label);
    ASSERT_TRUE(panel.fittingContentHeight());
    EXPECT_EQ(*panel.fittingContentHeight(), label->heightForWidth(280));
    // Being taller than one line of text shows that the label really wrapped, so the equality
    // above is not met by a single-line height.
    EXPECT_GT(*panel.fittingContentHeight(), label->fontMetrics().height());
}

} // namespace
} // namespace orvane
