/*
 * Creates and restyles the panel's texts and formats the speeds they show.
 */
#include "panel/qt/PanelText.h"

#include <cstdio>

namespace orvane::PanelText {

ChangingText* make(const std::string& value, double size, FontWeight weight, InkRole ink, QWidget* parent)
{
    auto* text = new ChangingText(value, {}, parent);
    text->setInk(ink);
    // Gives the text a font from the start; a later restyle replaces the default environment and
    // the font together.
    restyle(*text, PanelEnvironment(), size, weight);
    return text;
}

void restyle(ChangingText& text, const PanelEnvironment& environment, double size, FontWeight weight, bool digits)
{
    text.setEnvironment(environment);
    text.setFontDescription(environment.typography.nsFont(size, weight, digits));
}

std::string speed(const std::optional<double>& value, bool loading)
{
    // Loading wins over a value that is already there. Otherwise 12.34 becomes "12.3".
    if (loading || !value) {
        return "—";
    }
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%.1f", *value);
    return formatted;
}

} // namespace orvane::PanelText
