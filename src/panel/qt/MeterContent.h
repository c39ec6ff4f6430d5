#pragma once

#include "panel/qt/PanelDragTarget.h"
#include "panel/qt/PanelEnvironment.h"

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QVBoxLayout;

namespace orvane {

class ChangingText;
class Hairline;
class MeterModel;
struct MeterReading;
class ModelUsageRow;
class OpacitySettingsView;
class PanelCard;
class PanelDragHandle;
class QuietButton;
class SpeedReading;
class StatusDot;
class SymbolView;
class TokenCount;
class UsageDayButton;

// One copy of the panel's column: the header (or the opacity row over it), the speed card, the
// thread, project and day totals, and the day's models with their shares. The meter view keeps a
// hidden copy that only measures and a presented copy that is drawn.
class MeterContent final : public QWidget
{
public:
    MeterContent(std::shared_ptr<MeterModel> model, QWidget* parent = nullptr);
    ~MeterContent() override;

    // Shows what the model held when it was read.
    void display(const MeterReading& reading, bool showsAllModels);
    void setEnvironment(const PanelEnvironment& environment);
    void setDragTarget(const PanelDragTarget& target);
    // Called when the user presses the show-all or collapse button.
    std::function<void()> onToggleAllModels;

    const PanelEnvironment& environment() const { return shown; }

    // Parts, for the tests and the measurements.
    QWidget* header() const { return headerRow; }
    QWidget* headerArea() const;
    OpacitySettingsView* opacityView() const { return opacity; }
    SpeedReading* speedReading() const { return speed; }
    ChangingText* agentName() const { return agent; }
    ChangingText* runLabel() const { return run; }
    ChangingText* peakSpeed() const { return peak; }
    ChangingText* peakTitleText() const { return peakTitle; }
    Hairline* peakDivider() const { return peakRule; }
    QWidget* lastSeenColumn() const { return lastSeen; }
    SymbolView* followSymbol() const { return follow; }
    StatusDot* statusDot() const { return dot; }
    TokenCount* threadTokens() const { return thread; }
    TokenCount* projectTokens() const { return project; }
    TokenCount* dayTokens() const { return dayTotal; }
    UsageDayButton* dayButton() const { return totalDay; }
    UsageDayButton* modelsDayButton() const { return modelsDay; }
    ChangingText* emptyLabel() const { return empty; }
    std::vector<ModelUsageRow*> modelRows() const;
    QuietButton* showAllButton() const { return showAll; }
    ChangingText* showAllText() const { return showAllLabel; }
    bool opacityShown() const { return showingOpacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class HeaderStack;

    QWidget* makeHeader(const std::shared_ptr<MeterModel>& model);
    PanelCard* makeSpeedCard();
    QLayout* makeTotals(const std::shared_ptr<MeterModel>& model);
    QLayout* makeModels(const std::shared_ptr<MeterModel>& model);
    void showHeader(const MeterReading& reading);
    void showSpeeds(const MeterReading& reading);
    void showTotals(const MeterReading& reading);
    void showModels(const MeterReading& reading, bool showsAllModels);
    void showOpacity(bool visible);
    void fadeOpacity(double swapped);
    void finishOpacity();

    PanelEnvironment shown;
    double backgroundOpacity = 0.9;
    bool showingOpacity = false;

    HeaderStack* headerStack = nullptr;
    QWidget* headerRow = nullptr;
    // 0 while the header shows, 1 while the opacity row covers it.
    QVariantAnimation opacitySwap;
    OpacitySettingsView* opacity = nullptr;
    SymbolView* chart = nullptr;
    ChangingText* agent = nullptr;
    PanelDragHandle* handle = nullptr;
    SymbolView* follow = nullptr;
    StatusDot* dot = nullptr;
    ChangingText* run = nullptr;

    PanelCard* card = nullptr;
    SpeedReading* speed = nullptr;
    QWidget* lastSeen = nullptr;
    ChangingText* lastSeenTitle = nullptr;
    ChangingText* lastSeenDate = nullptr;
    Hairline* peakRule = nullptr;
    ChangingText* peakTitle = nullptr;
    ChangingText* peak = nullptr;

    ChangingText* threadTitle = nullptr;
    ChangingText* projectTitle = nullptr;
    TokenCount* thread = nullptr;
    TokenCount* project = nullptr;
    UsageDayButton* totalDay = nullptr;
    TokenCount* dayTotal = nullptr;

    UsageDayButton* modelsDay = nullptr;
    ChangingText* empty = nullptr;
    QVBoxLayout* rowsColumn = nullptr;
    std::vector<std::pair<std::string, ModelUsageRow*>> rows;
    QuietButton* showAll = nullptr;
    ChangingText* showAllLabel = nullptr;
};

} // namespace orvane
