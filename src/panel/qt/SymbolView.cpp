/*
 * Shows a named symbol in a square whose side follows from the font size. The setters store a new
 * name or environment and ask for a repaint only when it differs; paintEvent() then looks up the
 * colour and draws.
 */
#include "panel/qt/SymbolView.h"

#include "panel/qt/PanelSymbol.h"

#include <QPainter>
#include <cmath>

namespace orvane {

SymbolView::SymbolView(std::string name, double fontSize, FontWeight weight, InkRole ink, QWidget* parent)
    : QWidget(parent)
    , symbol(std::move(name))
    , fontSize(fontSize)
    , weight(weight)
    , ink(ink)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setName(std::string name)
{
    if (name != symbol) {
        symbol = std::move(name);
        // A repaint is enough, because the size hint depends on the font size and not on the name.
        update();
    }
}

void SymbolView::setEnvironment(const PanelEnvironment& changed)
{
    if (!(changed == environment)) {
        environment = changed;
        update();
    }
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so the symbol is not cut: an extent of 14.2 gives a side of 15.
    const int side = static_cast<int>(std::ceil(PanelSymbol::extent(fontSize)));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double extent = PanelSymbol::extent(fontSize);
    QRectF box(0, 0, extent, extent);
    // Centring shares out the space left by the rounding, or by a larger widget.
    box.moveCenter(QRectF(rect()).center());
    if (environment.shadowOpacity > 0) {
        // The shadow is the same symbol one point lower, drawn first so that the symbol covers it.
        PanelSymbol::draw(painter, symbol, box.translated(0, 1), environment.shadow(environment.color(ink)), weight);
    }
    PanelSymbol::draw(painter, symbol, box, environment.color(ink), weight);
}

} // namespace orvane
