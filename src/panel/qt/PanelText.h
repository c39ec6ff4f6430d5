#pragma once

#include "panel/qt/ChangingText.h"
#include "platform/FontWeight.h"

#include <string>

namespace orvane::PanelText {

// The panel's usual text: a changing text in the host font at a size and weight, leading-aligned,
// cross-fading, in one of the text colours.
ChangingText* make(const std::string& value, double size, FontWeight weight, InkRole ink, QWidget* parent = nullptr);
// Applies the environment and the host font of that size and weight again (the host's fonts may
// have changed).
void restyle(ChangingText& text, const PanelEnvironment& environment, double size, FontWeight weight,
             bool digits = false);
// "%.1f", or "—" when there is nothing to show; speeds that are not known are never 0.
std::string speed(const std::optional<double>& value, bool loading);

} // namespace orvane::PanelText
