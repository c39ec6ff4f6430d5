/*
 * Wraps a label in a button that leaves room around it for the highlight. The inset becomes the
 * layout's margins, so the size hints are the label's plus the inset, and the style object paints
 * the highlight behind the label.
 */
#include "panel/qt/QuietButton.h"

#include "panel/qt/OverhangLayout.h"
#include "panel/qt/QuietButtonStyle.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvane {

QuietButton::QuietButton(QWidget* label, QSize inset, QWidget* parent)
    : QAbstractButton(parent)
    , content(label)
    , look(new QuietButtonStyle(this, inset))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset.width(), inset.height(), inset.width(), inset.height());
    layout->setSpacing(0);
    layout->addWidget(label);
    // The whole rectangle takes the click, the label inside it none.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Read once, here: a later change of the label's policy does not reach the button.
    setSizePolicy(label->sizePolicy());
}

void QuietButton::setEnvironment(const PanelEnvironment& changed)
{
    environment = changed;
    update();
}

QLayout* QuietButton::placed()
{
    const QSize inset = look->inset();
    // With an inset of 6 by 3, a label of 40 by 16 makes a button of 52 by 22, and this layout
    // reports 40 by 16 again.
    return new OverhangLayout(this, QMargins(inset.width(), inset.height(), inset.width(), inset.height()));
}

QSize QuietButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize QuietButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void QuietButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    look->paintHighlight(painter, environment);
}

} // namespace orvane
