/*
 * A widget that lays its content out in a column with fixed margins and paints a rounded card
 * behind it, in tints of the environment it was last given.
 */
#include "panel/qt/PanelCard.h"

#include "panel/OrvaneLayout.h"
#include "panel/qt/PanelInk.h"
#include "panel/qt/PanelShapes.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvane {

PanelCard::PanelCard(QWidget* parent)
    : QWidget(parent)
    , content(new QVBoxLayout(this))
{
    content->setContentsMargins(12, 10, 12, 10);
    // Takes the width it is offered, but holds its height to what the column asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelCard::setEnvironment(const PanelEnvironment& changed)
{
    environment = changed;
    update();
}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PanelShapes::card(painter, rect(), OrvaneLayout::cardRadius, PanelInk::cardFill(environment),
                      PanelInk::cardStroke(environment));
}

} // namespace orvane
