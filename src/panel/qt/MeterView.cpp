#include "panel/qt/MeterView.h"

#include "model/MeterModel.h"
#include "panel/qt/GlassPanel.h"
#include "panel/qt/MeterContent.h"
#include "panel/qt/PanelBackdrop.h"
#include "panel/qt/PanelBlur.h"
#include "panel/qt/PanelClock.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

// How blurred and how much smaller the presented copy is at the far end of its transition.
constexpr double transitionBlur = 6;
constexpr double transitionScale = 0.94;

} // namespace

MeterView::MeterView(std::shared_ptr<MeterModel> shared, QWidget* parent)
    : QWidget(parent)
    , model(std::move(shared))
    , measuring(new MeterContent(model, this))
    , presented(new MeterContent(model, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The measuring copy is laid out but never drawn and never spoken.
    measuring->hide();
    measuring->setAccessibleName(QString());
    const auto toggle = [this] {
        allModels = !allModels;
        refreshNow();
        if (model->onChange) {
            model->onChange();
        }
    };
    measuring->onToggleAllModels = toggle;
    presented->onToggleAllModels = toggle;
    transition.setTimerType(Qt::PreciseTimer);
    transition.setInterval(17);
    connect(&transition, &QTimer::timeout, this, [this] { stepTransition(); });
    subscription = model->subscribeWillChange([this] { scheduleRefresh(); });
    wasPresented = *model->isPresented;
    presented->setVisible(wasPresented);
    refreshNow();
}

MeterView::~MeterView() = default;

void MeterView::setSystemAppearance(bool dark)
{
    if (dark != systemDark) {
        systemDark = dark;
        refreshNow();
    }
}

void MeterView::setReduceMotion(bool reduce)
{
    if (reduce != reduceMotion) {
        reduceMotion = reduce;
        refreshNow();
    }
}

void MeterView::setDragTarget(const PanelDragTarget& target)
{
    presented->setDragTarget(target);
}

void MeterView::scheduleRefresh()
{
    // The will-change notice comes before the new value lands: read it on the next turn.
    if (refreshPending) {
        return;
    }
    refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending = false;
        refreshNow();
    });
}

PanelEnvironment MeterView::environmentFor(const MeterModel& source) const
{
    PanelEnvironment environment;
    environment.locale = source.strings().locale();
    environment.typography = *source.hostTypography;
    const auto& appearance = *source.hostAppearance;
    environment.dark = appearance ? *appearance == HostAppearance::dark : systemDark;
    environment.reduceMotion = reduceMotion;
    environment.shadowOpacity = (1 - *source.backgroundOpacity) * 0.55;
    return environment;
}

void MeterView::refreshNow()
{
    const PanelEnvironment wanted = environmentFor(*model);
    // Restyling every view is only for a new look, language or font; a publish alone must not
    // repaint texts that did not change.
    if (!environmentApplied || !(wanted == shown)) {
        environmentApplied = true;
        shown = wanted;
        PanelEnvironment measuringEnvironment = shown;
        measuringEnvironment.textAnimationsEnabled = false;
        measuring->setEnvironment(measuringEnvironment);
        presented->setEnvironment(shown);
    }
    reading = MeterReading::read(*model, &reading);
    measuring->display(reading, allModels);
    presented->display(reading, allModels);
    measure();
    const QSize size = sizeHint();
    if (size != measuredSize) {
        measuredSize = size;
        updateGeometry();
        measuring->resize(size);
        presented->resize(size);
    }
    present(*model->isPresented);
}

void MeterView::measure()
{
    // Qt lays out a hidden widget only when asked: a row shown or hidden inside the speed card of the
    // copy that is never shown would not reach its size. Innermost first, each layout passes its
    // change up to the next.
    const auto inside = measuring->findChildren<QWidget*>();
    for (auto widget = inside.rbegin(); widget != inside.rend(); ++widget) {
        if (QLayout* layout = (*widget)->layout()) {
            layout->activate();
        }
    }
    if (measuring->layout()) {
        measuring->layout()->activate();
    }
}

QSize MeterView::sizeHint() const
{
    return {measuring->width(), measuring->sizeHint().height()};
}

QSize MeterView::minimumSizeHint() const
{
    return sizeHint();
}

void MeterView::resizeEvent(QResizeEvent*)
{
    // Both copies keep the measured size, centred in whatever the window gives.
    const QSize size = sizeHint();
    const QRect placed(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    measuring->setGeometry(placed);
    presented->setGeometry(placed);
}

void MeterView::present(bool presentedNow)
{
    if (presentedNow == wasPresented) {
        return;
    }
    wasPresented = presentedNow;
    appearing = presentedNow;
    // The copy is drawn from a picture while it comes or goes; QPainter has no live blur.
    presented->setVisible(true);
    snapshot = presented->grab();
    presented->setVisible(false);
    transitionStart = PanelClock::now();
    transition.start();
    update();
}

void MeterView::stepTransition()
{
    const double elapsed = PanelClock::now() - transitionStart;
    if (elapsed >= transitionSeconds) {
        transition.stop();
        snapshot = QPixmap();
        presented->setVisible(appearing);
    }
    update();
}

void MeterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A window drawn opaque shows every pixel it is given: the look's ground lies under the
    // content, also while the content comes or goes or is away.
    if (GlassPanel::surfaceOf(*this) == BackdropSurface::opaque) {
        painter.fillRect(rect(), PanelBackdrop::ground(shown.dark));
    }
    if (!transition.isActive() || snapshot.isNull()) {
        return;
    }
    const double linear = std::clamp((PanelClock::now() - transitionStart) / transitionSeconds, 0.0, 1.0);
    const double eased = 1 - (1 - linear) * (1 - linear);
    const double presence = appearing ? eased : 1 - eased;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(presence);
    const QRectF target = presented->geometry();
    if (shown.reduceMotion) {
        painter.drawPixmap(target.toRect(), snapshot);
        return;
    }
    const double scale = transitionScale + (1 - transitionScale) * presence;
    QRectF scaled(QPointF(), target.size() * scale);
    scaled.moveCenter(target.center());
    const QImage picture
        = PanelBlur::blurred(snapshot.toImage(), (1 - presence) * transitionBlur * snapshot.devicePixelRatio());
    painter.drawImage(scaled, picture);
}

} // namespace orvane
