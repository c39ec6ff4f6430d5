/*
 * Shows the day title as a button and opens a calendar popover under it for choosing another day.
 * toggle() builds a new popover for each opening, hands the chosen day to the model and closes the
 * popover again. The model is held weakly and locked for each use, so this widget does not keep it
 * alive. The title changes only when refresh() is called; choosing a day here does not set it
 * directly.
 */
#include "panel/qt/UsageDayButton.h"

#include "model/MeterModel.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/OverhangLayout.h"
#include "panel/qt/PanelFont.h"
#include "panel/qt/PanelText.h"
#include "panel/qt/QuietButton.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int arrowHeight = 8;
constexpr int arrowWidth = 16;
constexpr int bubbleRadius = 10;
constexpr int contentPadding = 12;

// Days are chosen by their middle: the model takes the start of whatever day the time falls in.
double middleOfDay(QDate date)
{
    // Noon in local time stays within the chosen day even where a clock change skips or repeats an
    // hour around midnight.
    return static_cast<double>(QDateTime(date, QTime(12, 0)).toSecsSinceEpoch());
}

// The calendar in the panel's own look rather than the desktop's, so a dark panel opens a dark one.
QPalette calendarPalette(const PanelEnvironment& environment)
{
    const QColor text = environment.primary();
    // The popover's bubble is filled with the same two colours, so change them together or the
    // calendar will show as a box inside it.
    const QColor base = environment.dark ? QColor(40, 40, 42) : QColor(246, 246, 246);
    QPalette palette;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase}) {
        palette.setColor(role, base);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, environment.ink(0.3));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return palette;
}

QDate dayOf(double seconds)
{
    // Reads the seconds in local time, as middleOfDay() writes them, so a day survives the trip
    // both ways.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds)).date();
}

} // namespace

// The closest Qt has to a popover: a popup window under the button, a rounded bubble whose arrow
// points up at the button, that closes on a click outside it.
class UsageDayButton::Popover final : public QWidget
{
    PanelEnvironment environment;

public:
    Popover(UsageDayButton& owner, const PanelEnvironment& environment)
        : QWidget(&owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , environment(environment)
        , calendar(new QCalendarWidget(this))
        , today(new QuietButton(
              PanelText::make(owner.stringsText(InterfaceText::today), 12, FontWeight::medium, InkRole::primary),
              QSize(5, 2), this))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Closing schedules the deletion, so each opening starts from a new popover with current
        // texts and colours.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* column = new QVBoxLayout(this);
        // The extra room at the top belongs to the arrow: contents start 20 points down, 8 for the
        // arrow and 12 for padding.
        column->setContentsMargins(contentPadding, contentPadding + arrowHeight, contentPadding, contentPadding);
        column->setSpacing(10);
        calendar->setAccessibleName(QString::fromStdString(owner.stringsText(InterfaceText::statisticsDate)));
        calendar->setGridVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setLocale(QLocale(QString::fromStdString(environment.locale)));
        calendar->setPalette(calendarPalette(environment));
        QTextCharFormat weekend;
        // Qt's calendar paints weekends red by default; this gives them the ordinary text colour.
        weekend.setForeground(environment.primary());
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
            calendar->setWeekdayTextFormat(day, weekend);
        }
        column->addWidget(calendar);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(5, 0, 0, 0);
        row->addLayout(today->placed());
        row->addStretch();
        column->addLayout(row);
        auto* label = static_cast<ChangingText*>(today->label());
        PanelText::restyle(*label, environment, 12, FontWeight::medium);
        today->setEnvironment(environment);
    }

    QCalendarWidget* calendar;
    QuietButton* today;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half points keep the 1-point outline inside the widget and on whole pixels. The
        // bubble's top lies at 8.5, below the arrow.
        const QRectF bubble = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(bubble, bubbleRadius, bubbleRadius);
        QPainterPath arrow;
        const double middle = width() / 2.0;
        // The arrow's base at 9.5 lies one point inside the bubble, so the two shapes overlap and
        // united() leaves a single outline with no line between them.
        arrow.moveTo(middle - arrowWidth / 2.0, bubble.top() + 1);
        arrow.lineTo(middle, 0.5);
        arrow.lineTo(middle + arrowWidth / 2.0, bubble.top() + 1);
        arrow.closeSubpath();
        path = path.united(arrow);
        const QColor fill = environment.dark ? QColor(40, 40, 42) : QColor(246, 246, 246);
        painter.setPen(QPen(environment.ink(0.15), 1));
        painter.setBrush(fill);
        painter.drawPath(path);
    }
};

UsageDayButton::UsageDayButton(std::shared_ptr<MeterModel> model, UsageDayKind kind, QWidget* parent)
    : QWidget(parent)
    , model(model)
    , kind(kind)
    , text(new ChangingText("", {Qt::AlignLeft, false, std::nullopt, "chevron.down"}))
    , title(new QuietButton(text, QSize(5, 2), this))
{
    text->setMinimumScale(0.75);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(title, &QAbstractButton::clicked, this, [this] { toggle(); });
    setEnvironment(PanelEnvironment());
    refresh();
}

UsageDayButton::~UsageDayButton() = default;

QLayout* UsageDayButton::placed()
{
    // These margins equal the inset given to the title button, so the highlight's reach is what
    // the surrounding layout leaves out.
    return new OverhangLayout(this, QMargins(5, 2, 5, 2));
}

std::string UsageDayButton::stringsText(InterfaceText key) const
{
    const auto shared = model.lock();
    // Once the model is gone the result is an empty string. The popover asks for its texts while
    // toggle() holds the model, so it gets real ones.
    return shared ? shared->strings().text(key) : std::string();
}

void UsageDayButton::refresh()
{
    const auto shared = model.lock();
    // With the model gone, the last title stays as it was.
    if (!shared) {
        return;
    }
    text->setValue(shared->dayTitle(kind));
    title->setToolTip(QString::fromStdString(shared->strings().text(InterfaceText::chooseDate)));
}

void UsageDayButton::setEnvironment(const PanelEnvironment& changed)
{
    // Reaches the title only; an open popover keeps the look it was built with until it is opened
    // again.
    environment = changed;
    PanelText::restyle(*text, environment, 12, FontWeight::medium);
    title->setEnvironment(environment);
}

bool UsageDayButton::choosingDate() const
{
    return popover != nullptr;
}

QCalendarWidget* UsageDayButton::calendar() const
{
    return popover ? popover->calendar : nullptr;
}

QuietButton* UsageDayButton::todayButton() const
{
    return popover ? popover->today : nullptr;
}

void UsageDayButton::toggle()
{
    if (popover) {
        popover->close();
        return;
    }
    const auto shared = model.lock();
    if (!shared) {
        return;
    }
    popover = new Popover(*this, environment);
    // The popover can also close by itself on an outside click, so the pointer is cleared on
    // destruction, whichever way it closed. The next toggle() then opens a new one.
    connect(popover, &QObject::destroyed, this, [this] { popover = nullptr; });
    popover->calendar->setSelectedDate(dayOf(shared->statisticsDate()));
    connect(popover->calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
        // The popover can outlive the model, so it is locked again here. Without it the click only
        // closes the popover.
        if (const auto chosen = model.lock()) {
            chosen->chooseDate(middleOfDay(date));
        }
        if (popover) {
            popover->close();
        }
    });
    connect(popover->today, &QAbstractButton::clicked, this, [this] {
        if (const auto chosen = model.lock()) {
            // Passes no date instead of today's date, leaving the model to follow the current day.
            chosen->chooseDate(std::nullopt);
        }
        if (popover) {
            popover->close();
        }
    });
    // The size must be settled before the width is used for centring. With the anchor at x 300 and
    // a width of 240, the popover starts at 180, and its arrow, drawn at mid-width, meets the
    // title's bottom centre.
    popover->adjustSize();
    const QPoint anchor = title->mapToGlobal(QPoint(title->width() / 2, title->height()));
    popover->move(anchor.x() - popover->width() / 2, anchor.y());
    popover->show();
}

} // namespace orvane
