#pragma once

#include "model/ChangePublisher.h"
#include "panel/MeterReading.h"
#include "panel/qt/PanelDragTarget.h"
#include "panel/qt/PanelEnvironment.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace orvane {

class MeterContent;
class MeterModel;

// The whole content of the floating panel. A hidden copy of the column with animations off alone
// decides the size, so the panel never resizes because of a running animation or the presented
// copy coming and going; the presented copy over it appears and leaves with a blur and a fade (a
// plain fade with reduce motion). Every burst of model changes is read once, on the next turn of
// the event loop.
class MeterView final : public QWidget
{
public:
    // Appearing or leaving takes this long.
    static constexpr double transitionSeconds = 0.3;

    explicit MeterView(std::shared_ptr<MeterModel> model, QWidget* parent = nullptr);
    ~MeterView() override;

    // The desktop's look and motion setting, used when the model knows no host appearance.
    void setSystemAppearance(bool dark);
    void setReduceMotion(bool reduce);
    void setDragTarget(const PanelDragTarget& target);

    // Reads the model now; model changes otherwise arrive coalesced.
    void refreshNow();

    MeterContent* measuringContent() const { return measuring; }
    MeterContent* presentedContent() const { return presented; }
    const PanelEnvironment& environment() const { return shown; }
    bool showsAllModels() const { return allModels; }
    bool transitioning() const { return transition.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    // Lays the measuring copy out afresh for what it shows now.
    void measure();
    void present(bool presentedNow);
    void stepTransition();
    PanelEnvironment environmentFor(const MeterModel& model) const;

    std::shared_ptr<MeterModel> model;
    ChangePublisher::Subscription subscription;
    bool refreshPending = false;
    bool environmentApplied = false;
    bool systemDark = false;
    bool reduceMotion = false;
    bool allModels = false;
    PanelEnvironment shown;
    MeterReading reading;
    MeterContent* measuring;
    MeterContent* presented;
    QSize measuredSize;

    bool appearing = false;
    bool wasPresented = false;
    double transitionStart = 0;
    QPixmap snapshot;
    QTimer transition;
};

} // namespace orvane
