/*
 * Draws the row that adjusts the panel's background opacity: a slider, a percentage, and buttons
 * to reset and to close. User input goes straight to the model, and refresh() brings the model's
 * value back into the controls, so the model stays the one source of the value. The model is
 * locked for each use, and without it the controls do nothing. Colours come separately through
 * setEnvironment().
 */
#include "panel/qt/OpacitySettingsView.h"

#include "model/MeterModel.h"
#include "panel/OrvaneLayout.h"
#include "panel/PanelMeasures.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/PanelInk.h"
#include "panel/qt/PanelShapes.h"
#include "panel/qt/PanelText.h"
#include "panel/qt/QuietButton.h"
#include "panel/qt/SymbolView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

namespace orvane {
namespace {

constexpr int buttonSide = 18;
// A fixed width keeps the slider from changing length as the percentage gains or loses digits.
constexpr int percentageWidth = 34;

QuietButton* symbolButton(const char* name, double size, FontWeight weight, QWidget* parent)
{
    auto* symbol = new SymbolView(name, size, weight, InkRole::primary);
    symbol->setFixedSize(buttonSide, buttonSide);
    return new QuietButton(symbol, QSize(0, 0), parent);
}

QString rgba(const QColor& colour)
{
    return QString("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF());
}

} // namespace

OpacitySettingsView::OpacitySettingsView(std::shared_ptr<MeterModel> model, QWidget* parent)
    : QWidget(parent)
    , model(model)
    , symbol(new SymbolView("circle.lefthalf.filled", 11, FontWeight::regular, InkRole::secondary, this))
    , control(new QSlider(Qt::Horizontal, this))
    , percent(new ChangingText("", {Qt::AlignRight, false, std::nullopt, std::nullopt}, this))
    , reset(symbolButton("arrow.counterclockwise", 10, FontWeight::medium, this))
    , close(symbolButton("xmark", 9, FontWeight::semibold, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 2, 2);
    row->setSpacing(8);
    row->addWidget(symbol);
    row->addWidget(control, 1);
    row->addWidget(percent);
    row->addWidget(reset);
    row->addWidget(close);
    percent->setFixedWidth(percentageWidth);
    control->setRange(0, sliderSteps);
    control->setFocusPolicy(Qt::NoFocus);
    control->setFixedHeight(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The handlers go through this->model because the plain name means the constructor's shared
    // pointer here; capturing that would keep the model alive for as long as the view.
    connect(control, &QSlider::valueChanged, this, [this](int value) {
        if (const auto shared = this->model.lock()) {
            // The cast comes before the division; dividing integers would give 0 for every step
            // below the last.
            shared->setBackgroundOpacity(static_cast<double>(value) / sliderSteps);
        }
    });
    connect(reset, &QAbstractButton::clicked, this, [this] {
        if (const auto shared = this->model.lock()) {
            shared->setBackgroundOpacity(MeterModel::defaultBackgroundOpacity);
        }
    });
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (const auto shared = this->model.lock()) {
            // The row does not hide itself: it only clears the model's flag, and MeterContent
            // fades it out once a reading says so.
            shared->showingOpacity = false;
        }
    });
    setEnvironment(PanelEnvironment());
    refresh();
}

void OpacitySettingsView::refresh()
{
    const auto shared = model.lock();
    if (!shared) {
        return;
    }
    const double opacity = *shared->backgroundOpacity;
    {
        // Without the blocker, setValue() would fire the handler above and write the rounded
        // slider step back over the model's exact value. The knob still moves, as its repaint does
        // not depend on signals.
        const QSignalBlocker quiet(control);
        // Rounds because the product can fall just short of a whole step: with 100 steps, 0.29
        // gives 28.999…, which a bare cast would cut to 28.
        control->setValue(static_cast<int>(std::lround(opacity * sliderSteps)));
    }
    // Takes the model's opacity, not the slider's position, so the text is not tied to the
    // slider's steps.
    percent->setValue(PanelMeasures::opacityPercentage(opacity));
    // The reset button writes this same constant, so an exact comparison is enough to disable it
    // at the default.
    reset->setEnabled(opacity != MeterModel::defaultBackgroundOpacity);
    const AppStrings strings = shared->strings();
    control->setAccessibleName(QString::fromStdString(strings.text(InterfaceText::backgroundOpacity)));
    reset->setToolTip(QString::fromStdString(strings.text(InterfaceText::resetDefault)));
    reset->setAccessibleName(reset->toolTip());
    close->setToolTip(QString::fromStdString(strings.text(InterfaceText::collapse)));
    close->setAccessibleName(QString::fromStdString(strings.text(InterfaceText::collapseOpacity)));
}

void OpacitySettingsView::setEnvironment(const PanelEnvironment& changed)
{
    environment = changed;
    symbol->setEnvironment(environment);
    PanelText::restyle(*percent, environment, 11, FontWeight::regular, true);
    for (QuietButton* button : {reset, close}) {
        button->setEnvironment(environment);
        // The cast relies on symbolButton(), which builds both buttons around a SymbolView; a
        // button with another kind of label must not join this loop.
        static_cast<SymbolView*>(button->label())->setEnvironment(environment);
    }
    // The slider's colours are written into its style sheet as text, so each new environment needs
    // a new sheet.
    restyleSlider();
    update();
}

void OpacitySettingsView::restyleSlider()
{
    // A mini slider: a thin track filled up to a small round knob, in the panel's own tints.
    const QString knob = environment.dark ? "rgb(220,220,220)" : "rgb(255,255,255)";
    // The negative margin lets the 10-pixel knob reach beyond the 3-pixel groove, and a radius of
    // half its side makes it round.
    control->setStyleSheet(
        QString("QSlider::groove:horizontal { height: 3px; border-radius: 1px; background: %1; }"
                "QSlider::sub-page:horizontal { border-radius: 1px; background: %2; }"
                "QSlider::handle:horizontal { width: 10px; height: 10px; margin: -4px 0;"
                " border-radius: 5px; background: %3; border: 0.5px solid %4; }")
            .arg(rgba(environment.ink(0.12)), rgba(environment.ink(0.45)), knob, rgba(environment.ink(0.3))));
}

void OpacitySettingsView::paintEvent(QPaintEvent*)
{
    // The card is painted by the parent, so it lies beneath the slider and buttons, which are
    // child widgets.
    QPainter painter(this);
    PanelShapes::card(painter, rect(), OrvaneLayout::cardRadius, PanelInk::cardFill(environment),
                      PanelInk::cardStroke(environment));
}

} // namespace orvane
