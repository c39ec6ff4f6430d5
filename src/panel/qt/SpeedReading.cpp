/*
 * Stacks a small heading over a large speed figure and passes new values and looks on to both
 * texts. The widget keeps a margin around its contents for the rolling digits, and placed()
 * returns a layout with an equal overhang, so the two must change together.
 */
#include "panel/qt/SpeedReading.h"

#include "panel/qt/ChangingText.h"
#include "panel/qt/PanelText.h"
#include "panel/qt/WheelViewport.h"

#include <QVBoxLayout>

namespace orvane {

SpeedReading::SpeedReading(QWidget* parent)
    : QWidget(parent)
    , title(PanelText::make("", 11, FontWeight::medium, InkRole::secondary, this))
    , value(new ChangingText("—", {Qt::AlignLeft, true, "tok/s", std::nullopt}, this))
{
    auto* column = new QVBoxLayout(this);
    // The margins are the wheel's room; placed() takes them back from the layout around.
    const int room = WheelViewport::margin;
    column->setContentsMargins(room, room, room, room);
    column->setSpacing(3);
    column->addWidget(title);
    // Only the value sits in a viewport; the heading is added as a plain widget.
    column->addLayout(new WheelViewport(value));
    value->setMinimumScale(0.7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Styles both texts with a default look, so they have their fonts before a caller supplies an
    // environment.
    setEnvironment(PanelEnvironment());
}

QLayout* SpeedReading::placed()
{
    const int room = WheelViewport::margin;
    return new OverhangLayout(this, QMargins(room, room, room, room));
}

void SpeedReading::display(const std::string& heading, const std::optional<double>& speed, bool loading)
{
    title->setValue(heading);
    value->setValue(PanelText::speed(speed, loading));
}

void SpeedReading::setEnvironment(const PanelEnvironment& environment)
{
    // The sizes and weights here decide the final look, so a change to the heading's font belongs
    // here as well as in the constructor.
    PanelText::restyle(*title, environment, 11, FontWeight::medium);
    PanelText::restyle(*value, environment, 26, FontWeight::semibold, true);
}

} // namespace orvane
