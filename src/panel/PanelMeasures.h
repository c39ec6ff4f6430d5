#pragma once

#include <string>

namespace orvane::PanelMeasures {

// The thinnest share-bar fill, so a model with almost no tokens still shows a stub.
inline constexpr double shareBarStub = 3;

// One model's part of the day: 0 without a positive total, else value / total within 0...1; a
// result that is not a number counts as 0.
double shareFraction(double value, double total);
// The fill width of a share bar of `width` points: never under the stub.
double shareBarFill(double width, double fraction);

// The opacity as a whole percentage, halves rounded away from zero: 0.125 reads "13%".
std::string opacityPercentage(double opacity);

} // namespace orvane::PanelMeasures
