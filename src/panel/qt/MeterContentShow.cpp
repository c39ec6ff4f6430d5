/*
 * Puts one MeterReading on the widgets of a MeterContent. display() is the entry and hands the
 * same reading to the header, speed, totals and models steps in turn, so the whole column shows
 * one moment. Most values are simply set again on each call; the opacity row and the model rows
 * instead compare with what is already there, because their animations have to survive repeated
 * calls. The swap between header and opacity row runs from showOpacity() through fadeOpacity() to
 * finishOpacity(), with showingOpacity naming the side it is heading for.
 */
#include "panel/MeterReading.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/Hairline.h"
#include "panel/qt/MeterContent.h"
#include "panel/qt/ModelUsageRow.h"
#include "panel/qt/OpacitySettingsView.h"
#include "panel/qt/PanelCard.h"
#include "panel/qt/PanelDragHandle.h"
#include "panel/qt/PanelText.h"
#include "panel/qt/QuietButton.h"
#include "panel/qt/SpeedReading.h"
#include "panel/qt/StatusDot.h"
#include "panel/qt/SymbolView.h"
#include "panel/qt/TokenCount.h"
#include "panel/qt/UsageDayButton.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Serves both as the length of the short list and as the threshold for offering the button, so the
// two cannot disagree.
constexpr std::size_t collapsedModels = 3;

} // namespace

void MeterContent::display(const MeterReading& reading, bool showsAllModels)
{
    // The opacity is kept as a member because painting happens later, without the reading at hand;
    // an unchanged value asks for no repaint.
    if (backgroundOpacity != reading.backgroundOpacity) {
        backgroundOpacity = reading.backgroundOpacity;
        update();
    }
    showHeader(reading);
    showSpeeds(reading);
    showTotals(reading);
    showModels(reading, showsAllModels);
}

void MeterContent::showHeader(const MeterReading& reading)
{
    const AppStrings& strings = reading.strings;
    agent->setValue(reading.agentName);
    handle->setStrings(strings);
    const bool follows = reading.followsWindow;
    follow->setName(follows ? "link" : "hand.draw");
    follow->setAccessibleName(
        QString::fromStdString(strings.text(follows ? InterfaceText::docked : InterfaceText::freePosition)));
    // Loading wins over running: a snapshot that says it is running still gives the loading dot
    // while a load is under way.
    StatusDot::Status status = StatusDot::Status::idle;
    if (reading.loading) {
        status = StatusDot::Status::loading;
    } else if (reading.snapshot.isRunning) {
        status = StatusDot::Status::running;
    }
    dot->display(status, shown);
    run->setValue(reading.runtimeLabel);
    opacity->refresh();
    showOpacity(reading.showingOpacity);
}

void MeterContent::showOpacity(bool visible)
{
    // Readings arrive far more often than the row is toggled; without this return each one would
    // restart the fade.
    if (visible == showingOpacity) {
        return;
    }
    showingOpacity = visible;
    // The header keeps its place but is invisible and inert under the opacity row.
    headerRow->setAttribute(Qt::WA_TransparentForMouseEvents, visible);
    // finishOpacity() left one of the two hidden, and both must be visible to cross-fade.
    headerRow->show();
    opacity->show();
    // Read before stop(), since the state tells whether a fade was under way. A fade to the
    // opacity row that is reversed at 0.4 goes on from 0.4 down to 0 and does not jump; with no
    // fade running, it starts at the end opposite to the target.
    const QVariant from = opacitySwap.state() == QAbstractAnimation::Running ? opacitySwap.currentValue()
                                                                             : QVariant(visible ? 0.0 : 1.0);
    opacitySwap.stop();
    // With text animations off, as in the measuring copy, the final visibility is set at once, so
    // the layout never has to wait for a fade.
    if (!shown.textAnimationsEnabled) {
        finishOpacity();
        return;
    }
    opacitySwap.setStartValue(from);
    opacitySwap.setEndValue(visible ? 1.0 : 0.0);
    // Applies the starting opacities before the animation runs, so the newly shown widget does not
    // flash at full strength.
    fadeOpacity(from.toDouble());
    opacitySwap.start();
}

void MeterContent::fadeOpacity(double swapped)
{
    // Opacity effects only while the two cross-fade: an effect draws its widget through a pixmap.
    for (auto [widget, opacityNow] :
         {std::pair<QWidget*, double> {headerRow, 1 - swapped}, std::pair<QWidget*, double> {opacity, swapped}}) {
        // The two opacities add up to 1: at 0.25 the header is drawn at 0.75 and the opacity row
        // at 0.25. An effect is created on the first step and reused on later ones.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacityNow);
    }
}

void MeterContent::finishOpacity()
{
    // Passing null deletes the installed effect, as the widget owns it. Visibility follows
    // showingOpacity, so that member must already hold the new target.
    headerRow->setGraphicsEffect(nullptr);
    opacity->setGraphicsEffect(nullptr);
    headerRow->setVisible(!showingOpacity);
    opacity->setVisible(showingOpacity);
}

void MeterContent::showSpeeds(const MeterReading& reading)
{
    const AppStrings& strings = reading.strings;
    const UsageSnapshot& snapshot = reading.snapshot;
    const bool loading = reading.loading;
    if (snapshot.isRunning) {
        speed->display(strings.text(InterfaceText::liveSpeed), snapshot.speed, loading);
    } else {
        speed->display(strings.text(InterfaceText::historySpeed), snapshot.historySpeed, loading);
    }
    // The last-seen column belongs to the history speed: it needs a recorded time and goes away
    // while a run is live.
    lastSeen->setVisible(!snapshot.isRunning && snapshot.historySpeedTime.has_value());
    lastSeenTitle->setValue(strings.text(InterfaceText::lastRecorded));
    lastSeenDate->setValue(reading.historyDate);
    const bool peakShown = reading.showsTodayPeakSpeed;
    peakRule->setVisible(peakShown);
    peakTitle->setVisible(peakShown);
    peak->setVisible(peakShown);
    peakTitle->setValue(strings.text(InterfaceText::todayPeakSpeed));
    peak->setValue(PanelText::speed(snapshot.todayPeak, loading));
    card->setToolTip(QString::fromStdString(strings.text(InterfaceText::speedHelp)));
}

void MeterContent::showTotals(const MeterReading& reading)
{
    const AppStrings& strings = reading.strings;
    const UsageSnapshot& snapshot = reading.snapshot;
    const bool loading = reading.loading;
    const bool unavailable = reading.usageUnavailable;
    threadTitle->setValue(strings.text(InterfaceText::threadTotal));
    // A missing thread count is passed as 0 together with a true flag, which keeps it apart from a
    // real count of 0, where the flag can be false.
    thread->display(snapshot.threadTokens.value_or(0), loading || !snapshot.threadTokens || unavailable);
    projectTitle->setValue(strings.text(InterfaceText::projectTotal));
    project->display(snapshot.projectTokens,
                     loading || unavailable || (reading.manualSessionSelection && snapshot.project.empty()));
    totalDay->refresh();
    // The day's total depends on its own loading flag; neither the thread's loading nor
    // unavailable usage affects it.
    dayTotal->display(snapshot.todayTokens, reading.dayLoading);
}

void MeterContent::showModels(const MeterReading& reading, bool showsAllModels)
{
    const AppStrings& strings = reading.strings;
    const UsageSnapshot& snapshot = reading.snapshot;
    modelsDay->refresh();
    const bool listEmpty = reading.dayLoading || snapshot.models.empty();
    empty->setVisible(listEmpty);
    empty->setValue(reading.emptyRecordsLabel);

    std::vector<ModelTotal> listed;
    if (!listEmpty) {
        // The smaller of the two bounds keeps the end iterator inside the list: 2 models give 2
        // rows, and 5 give 3 until all are asked for.
        const std::size_t count
            = showsAllModels ? snapshot.models.size() : std::min(collapsedModels, snapshot.models.size());
        listed.assign(snapshot.models.begin(), snapshot.models.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // Rows are identified by model name, so a model that stays keeps its row and its animations.
    std::vector<std::pair<std::string, ModelUsageRow*>> kept;
    for (const ModelTotal& usage : listed) {
        const auto found
            = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == usage.model; });
        ModelUsageRow* row = nullptr;
        if (found != rows.end()) {
            // The pointer is taken before erase() invalidates the iterator. Removing the entry
            // also means that a repeated model name cannot claim the same row twice.
            row = found->second;
            rows.erase(found);
        } else {
            row = new ModelUsageRow(this);
            // A new row gets the environment before its first display(), which styles the name
            // with whatever the row holds.
            row->setEnvironment(shown);
        }
        row->display(usage, snapshot.todayTokens, strings);
        kept.emplace_back(usage.model, row);
    }
    // What remains in rows matched no listed model, either because the model left the day or
    // because the list was collapsed. removeWidget() only takes a row out of the layout, so it is
    // deleted as well.
    for (const auto& [name, row] : rows) {
        rowsColumn->removeWidget(row);
        delete row;
    }
    rows = std::move(kept);
    // Moves only rows that are out of place. From A, B, C to C, A, B, just C is moved, after which
    // A and B already sit at 1 and 2. A new row has index -1 and is therefore inserted.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rowsColumn->indexOf(rows[index].second) != static_cast<int>(index)) {
            rowsColumn->removeWidget(rows[index].second);
            rowsColumn->insertWidget(static_cast<int>(index), rows[index].second);
        }
    }

    // Judged by the full model count, not by the rows listed, so the button stays available for
    // collapsing when all are shown.
    const bool collapsible = !listEmpty && snapshot.models.size() > collapsedModels;
    showAll->setVisible(collapsible);
    showAllLabel->setValue(showsAllModels ? strings.text(InterfaceText::collapse)
                                          : strings.format(InterfaceText::showAllModels,
                                                           static_cast<std::int64_t>(snapshot.models.size())));
}

} // namespace orvane
