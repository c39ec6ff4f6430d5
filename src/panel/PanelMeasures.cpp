/*
 * Computes share-bar fractions and widths, and the text of an opacity percentage.
 */
#include "panel/PanelMeasures.h"

#include <algorithm>
#include <cmath>

namespace orvane::PanelMeasures {

double shareFraction(double value, double total)
{
    // Written as a negation so that a NaN total gives 0 too, which a test for total <= 0 would let
    // through.
    if (!(total > 0)) {
        return 0;
    }
    const double fraction = value / total;
    return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

double shareBarFill(double width, double fraction)
{
    return std::max(shareBarStub, width * fraction);
}

std::string opacityPercentage(double opacity)
{
    // std::round rounds halves away from zero; 0.125 * 100 is exactly 12.5 in binary.
    return std::to_string(static_cast<long long>(std::round(opacity * 100))) + "%";
}

} // namespace orvane::PanelMeasures
