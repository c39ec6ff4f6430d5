/*
 * Builds the panel's column of header, speed card, totals and model list once, in the constructor,
 * and keeps pointers to the parts that change later. The model is handed on to the opacity row and
 * the two day buttons. Most texts start empty. setEnvironment stores the look and passes it down
 * to the parts, and paintEvent draws the backdrop and outline from that stored look, so the parts
 * must exist before the first setEnvironment call.
 */
#include "panel/qt/MeterContent.h"

#include "model/MeterModel.h"
#include "panel/OrvaneLayout.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/GlassPanel.h"
#include "panel/qt/Hairline.h"
#include "panel/qt/ModelUsageRow.h"
#include "panel/qt/OpacitySettingsView.h"
#include "panel/qt/PanelBackdrop.h"
#include "panel/qt/PanelCard.h"
#include "panel/qt/PanelDragHandle.h"
#include "panel/qt/PanelText.h"
#include "panel/qt/QuietButton.h"
#include "panel/qt/SpeedReading.h"
#include "panel/qt/StatusDot.h"
#include "panel/qt/SymbolView.h"
#include "panel/qt/TokenCount.h"
#include "panel/qt/UsageDayButton.h"
#include "panel/qt/WheelViewport.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

// These two are minimum heights, so a taller font still makes the header grow.
constexpr int headerHeight = 22;
constexpr int gripHeight = 18;
constexpr int opacityFadeMilliseconds = 160;

// The header's left group, with the drag handle laid over all of it.
class GripArea final : public QWidget
{
public:
    GripArea(QWidget* parent, PanelDragHandle* handle)
        : QWidget(parent)
        , handle(handle)
    {
        // The grip becomes the handle's Qt parent and so deletes it; the pointer kept here does
        // not own it.
        handle->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The handle is in no layout, so its size has to be set by hand at each resize. It is
        // raised because the symbol and the name become children of the grip after it and would
        // otherwise lie on top and take the presses.
        handle->setGeometry(rect());
        handle->raise();
    }

private:
    PanelDragHandle* handle;
};

// A number row: a label, at least 8 points of room, and the count, on one line.
QHBoxLayout* totalRow(ChangingText* title, TokenCount* count)
{
    // The row has no parent until the caller adds it to a column. The stretch takes the spare
    // width and pushes the count to the right edge, while the fixed 8 remain when no width is
    // spare. Both ends sit on the bottom edge because their font sizes differ.
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(title, 0, Qt::AlignBottom);
    row->addSpacing(8);
    row->addStretch(1);
    row->addWidget(count, 0, Qt::AlignBottom);
    return row;
}

} // namespace

// The header with the opacity row over it: only the header decides the height, and the row covers
// it, centred, while it is shown.
class MeterContent::HeaderStack final : public QWidget
{
public:
    HeaderStack(QWidget* parent, QWidget* header, OpacitySettingsView* overlay)
        : QWidget(parent)
        , overlay(overlay)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(header);
        // A child but not a layout item, so the overlay's size hint never adds to the height of
        // the stack.
        overlay->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The overlay is never taller than the stack. In a stack 22 high, a hint of 18 gives y = 2
        // and height 18; a hint of 30 is cut to 22 at y = 0.
        const int height = std::min(this->height(), overlay->sizeHint().height());
        overlay->setGeometry(0, (this->height() - height) / 2, width(), height);
        overlay->raise();
    }

private:
    OpacitySettingsView* overlay;
};

MeterContent::MeterContent(std::shared_ptr<MeterModel> model, QWidget* parent)
    : QWidget(parent)
{
    const int padding = static_cast<int>(OrvaneLayout::padding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    // The layout sets no minimum size on this widget, so it can be given less height than its rows
    // ask for.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // The order of these four calls is the order on screen from top to bottom.
    column->addWidget(makeHeader(model));
    column->addWidget(makeSpeedCard());
    column->addLayout(makeTotals(model));
    column->addLayout(makeModels(model));
    setFixedWidth(static_cast<int>(OrvaneLayout::panelWidth));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Must come last: it uses the pointers set by the four make functions without checking them.
    // No model rows exist yet, so its loop over them does nothing here.
    setEnvironment(PanelEnvironment());
}

MeterContent::~MeterContent() = default;

QWidget* MeterContent::makeHeader(const std::shared_ptr<MeterModel>& model)
{
    headerRow = new QWidget();
    headerRow->setMinimumHeight(headerHeight);
    auto* row = new QHBoxLayout(headerRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    handle = new PanelDragHandle();
    auto* grip = new GripArea(headerRow, handle);
    grip->setMinimumHeight(gripHeight);
    grip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* left = new QHBoxLayout(grip);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    chart = new SymbolView("chart.bar.xaxis", 11, FontWeight::semibold, InkRole::secondary);
    agent = PanelText::make("", 12, FontWeight::semibold, InkRole::primary);
    left->addWidget(chart);
    left->addWidget(agent);
    left->addStretch(1);
    // The grip takes all the width the right group leaves, so the empty space after the name
    // belongs to the drag handle too.
    row->addWidget(grip, 1);

    auto* right = new QHBoxLayout();
    right->setSpacing(6);
    follow = new SymbolView("link", 10, FontWeight::medium, InkRole::tertiary);
    right->addWidget(follow);
    auto* status = new QHBoxLayout();
    status->setSpacing(5);
    dot = new StatusDot();
    run = PanelText::make("", 11, FontWeight::regular, InkRole::secondary);
    status->addWidget(dot);
    status->addWidget(run);
    right->addLayout(status);
    row->addLayout(right);

    opacity = new OpacitySettingsView(model);
    headerStack = new HeaderStack(this, headerRow, opacity);
    // Hidden explicitly, since a child that is not would appear together with its parent.
    opacity->hide();
    // The header is the only item in the stack's layout. Without a retained size, hiding it would
    // collapse the stack to nothing and leave the opacity row no height. sizePolicy() returns a
    // copy, so the changed policy has to be set back.
    QSizePolicy keepsPlace = headerRow->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    headerRow->setSizePolicy(keepsPlace);
    opacitySwap.setDuration(opacityFadeMilliseconds);
    opacitySwap.setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the swap hands its value to fadeOpacity. No start or end value is set here, so
    // both are needed before the animation is started.
    connect(&opacitySwap, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { fadeOpacity(value.toDouble()); });
    // Qt emits finished only when the animation reaches its end; stopping it midway does not call
    // finishOpacity through this connection.
    connect(&opacitySwap, &QVariantAnimation::finished, this, [this] { finishOpacity(); });
    return headerStack;
}

PanelCard* MeterContent::makeSpeedCard()
{
    card = new PanelCard(this);
    card->column()->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    speed = new SpeedReading();
    top->addLayout(speed->placed(), 1);
    // One widget holds both lines, so a single call can show or hide them together.
    lastSeen = new QWidget();
    auto* lastColumn = new QVBoxLayout(lastSeen);
    lastColumn->setContentsMargins(0, 0, 0, 0);
    lastColumn->setSpacing(3);
    lastSeenTitle = new ChangingText("", {Qt::AlignRight, false, std::nullopt, std::nullopt});
    // setEnvironment restyles these two lines with a size and weight but no ink role, so the role
    // is given here.
    lastSeenTitle->setInk(InkRole::secondary);
    lastSeenDate = new ChangingText("", {Qt::AlignRight, false, std::nullopt, std::nullopt});
    lastSeenDate->setInk(InkRole::secondary);
    lastColumn->addWidget(lastSeenTitle, 0, Qt::AlignRight);
    lastColumn->addWidget(lastSeenDate, 0, Qt::AlignRight);
    top->addWidget(lastSeen, 0, Qt::AlignTop);
    card->column()->addLayout(top);

    peakRule = new Hairline();
    card->column()->addWidget(peakRule);
    auto* peakLine = new QHBoxLayout();
    peakLine->setSpacing(0);
    peakTitle = PanelText::make("", 11, FontWeight::medium, InkRole::secondary);
    // The dash is what shows until another text is set.
    peak = new ChangingText("—", {Qt::AlignRight, true, "tok/s", std::nullopt});
    peak->setMinimumScale(0.8);
    peakLine->addWidget(peakTitle, 0, Qt::AlignBottom);
    peakLine->addSpacing(8);
    peakLine->addStretch(1);
    peakLine->addLayout(new WheelViewport(peak));
    card->column()->addLayout(peakLine);
    return card;
}

QLayout* MeterContent::makeTotals(const std::shared_ptr<MeterModel>& model)
{
    // This column has no parent widget yet. Its widgets become children of this content when the
    // constructor adds the returned layout.
    auto* column = new QVBoxLayout();
    column->setSpacing(7);
    threadTitle = PanelText::make("", 12, FontWeight::regular, InkRole::secondary);
    thread = new TokenCount(13, FontWeight::medium, InkRole::primary);
    column->addLayout(totalRow(threadTitle, thread));
    projectTitle = PanelText::make("", 12, FontWeight::regular, InkRole::secondary);
    project = new TokenCount(13, FontWeight::medium, InkRole::primary);
    column->addLayout(totalRow(projectTitle, project));
    // Added to the column's spacing of 7, this puts the day's total 9 below the project row and
    // sets it apart from the two counts above.
    column->addSpacing(2);
    totalDay = new UsageDayButton(model, UsageDayKind::total);
    dayTotal = new TokenCount(15, FontWeight::semibold, InkRole::primary);
    auto* dayRow = new QHBoxLayout();
    dayRow->setSpacing(0);
    dayRow->addLayout(totalDay->placed());
    dayRow->addSpacing(8);
    dayRow->addStretch(1);
    dayRow->addWidget(dayTotal, 0, Qt::AlignBottom);
    column->addLayout(dayRow);
    return column;
}

QLayout* MeterContent::makeModels(const std::shared_ptr<MeterModel>& model)
{
    auto* column = new QVBoxLayout();
    column->setSpacing(10);
    auto* heading = new QHBoxLayout();
    // Shares its model with the button beside the day's total; the kind tells the two apart.
    modelsDay = new UsageDayButton(model, UsageDayKind::models);
    heading->addLayout(modelsDay->placed());
    heading->addStretch(1);
    column->addLayout(heading);
    empty = PanelText::make("", 12, FontWeight::regular, InkRole::secondary);
    column->addWidget(empty);
    // Starts without rows and holds the place for them between the empty-list text and the button.
    rowsColumn = new QVBoxLayout();
    rowsColumn->setSpacing(10);
    column->addLayout(rowsColumn);
    showAllLabel = PanelText::make("", 11, FontWeight::medium, InkRole::secondary);
    showAll = new QuietButton(showAllLabel, QSize(5, 2));
    // The callback is looked up at each click, so it can be set or replaced after construction;
    // while it is unset, a click does nothing.
    connect(showAll, &QAbstractButton::clicked, this, [this] {
        if (onToggleAllModels) {
            onToggleAllModels();
        }
    });
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addLayout(showAll->placed());
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    return column;
}

void MeterContent::setEnvironment(const PanelEnvironment& changed)
{
    // Stored first because the calls below and the next paint read it.
    shown = changed;
    chart->setEnvironment(shown);
    // Sizes and weights here repeat those given when each label was made. The constructor ends
    // with this call, so a size changed only there would be overridden at once.
    PanelText::restyle(*agent, shown, 12, FontWeight::semibold);
    follow->setEnvironment(shown);
    PanelText::restyle(*run, shown, 11, FontWeight::regular);
    opacity->setEnvironment(shown);
    card->setEnvironment(shown);
    speed->setEnvironment(shown);
    PanelText::restyle(*lastSeenTitle, shown, 11, FontWeight::medium);
    PanelText::restyle(*lastSeenDate, shown, 11, FontWeight::regular);
    peakRule->setEnvironment(shown);
    PanelText::restyle(*peakTitle, shown, 11, FontWeight::medium);
    PanelText::restyle(*peak, shown, 13, FontWeight::semibold, true);
    PanelText::restyle(*threadTitle, shown, 12, FontWeight::regular);
    PanelText::restyle(*projectTitle, shown, 12, FontWeight::regular);
    for (TokenCount* count : {thread, project, dayTotal}) {
        count->setEnvironment(shown);
    }
    totalDay->setEnvironment(shown);
    modelsDay->setEnvironment(shown);
    PanelText::restyle(*empty, shown, 12, FontWeight::regular);
    // Reaches only the rows that exist now; a row added later needs the current environment given
    // to it.
    for (const auto& [name, row] : rows) {
        row->setEnvironment(shown);
    }
    PanelText::restyle(*showAllLabel, shown, 11, FontWeight::medium);
    showAll->setEnvironment(shown);
    // The backdrop and outline are drawn by this widget itself from the stored look, so it needs
    // its own repaint.
    update();
}

void MeterContent::setDragTarget(const PanelDragTarget& target)
{
    handle->setTarget(target);
}

QWidget* MeterContent::headerArea() const
{
    // The whole stack, so the area stays the same whether the header or the opacity row is
    // showing.
    return headerStack;
}

std::vector<ModelUsageRow*> MeterContent::modelRows() const
{
    // This local list hides the member of the same name, which holds the environment. The rows
    // keep their stored order, and the pointers remain owned by the widget tree.
    std::vector<ModelUsageRow*> shown;
    for (const auto& [name, row] : rows) {
        shown.push_back(row);
    }
    return shown;
}

void MeterContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Asked for at each paint, so a compositor starting or stopping takes effect with the next
    // repaint. The fill uses the density adjusted to this surface, while the outline below follows
    // the plain opacity: 0.9 and above give 0.1, 0.45 gives 0.05 and 0 gives none.
    const BackdropSurface surface = GlassPanel::surfaceOf(*this);
    PanelBackdrop::paint(painter, bounds, OrvaneLayout::cornerRadius,
                         BackdropDensity::shown(backgroundOpacity, surface), shown.dark);
    // The outline fades with the material so a clear panel keeps no frame.
    const double outline = std::min(backgroundOpacity / 0.9, 1.0) * 0.1;
    // Half the pen's width of 0.5. A stroke is centred on its path, so moving the path in by 0.25
    // keeps the whole line inside the bounds, and the radius shrinks by the same amount to stay
    // parallel to the panel's corner.
    const double half = 0.25;
    painter.setPen(QPen(shown.ink(outline), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), OrvaneLayout::cornerRadius - half,
                            OrvaneLayout::cornerRadius - half);
}

} // namespace orvane
