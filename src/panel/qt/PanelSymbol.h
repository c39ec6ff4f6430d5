#pragma once

#include "platform/FontWeight.h"

#include <QColor>
#include <QRectF>
#include <string_view>

class QPainter;

namespace orvane::PanelSymbol {

// The few symbol images the panel shows, drawn as our own vector paths so no icon theme is needed:
// "chart.bar.xaxis", "link", "hand.draw", "circle.lefthalf.filled", "arrow.counterclockwise",
// "xmark" and "chevron.down". A symbol at a font size fills a square about as tall as the font's
// capitals and is stroked heavier for heavier weights.
double extent(double fontSize);
void draw(QPainter& painter, std::string_view name, const QRectF& box, const QColor& colour, FontWeight weight);

} // namespace orvane::PanelSymbol
