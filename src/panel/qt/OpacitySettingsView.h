#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QWidget>
#include <memory>

class QSlider;

namespace orvane {

class ChangingText;
class MeterModel;
class QuietButton;
class SymbolView;

// The compact row that sets the panel's background opacity: a slider, the value in percent, a
// reset button and a close button. It holds nothing of its own; every change goes to the model.
class OpacitySettingsView final : public QWidget
{
public:
    static constexpr int sliderSteps = 1000;

    explicit OpacitySettingsView(std::shared_ptr<MeterModel> model, QWidget* parent = nullptr);

    // Reads the opacity and the texts again.
    void refresh();
    void setEnvironment(const PanelEnvironment& environment);

    QSlider* slider() const { return control; }
    ChangingText* percentage() const { return percent; }
    QuietButton* resetButton() const { return reset; }
    QuietButton* closeButton() const { return close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyleSlider();

    std::weak_ptr<MeterModel> model;
    PanelEnvironment environment;
    SymbolView* symbol;
    QSlider* control;
    ChangingText* percent;
    QuietButton* reset;
    QuietButton* close;
};

} // namespace orvane
