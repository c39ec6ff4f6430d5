/*
 * Turns a size and weight into a font description: the weight becomes a slot from 0 to 2, which
 * selects the face and, on a variable face, the axis value.
 */
#include "host/HostTypography.h"

#include <algorithm>
#include <array>

namespace orvane {
namespace {

// Weights between the named ones round down, and those above semibold share slot 2.
int weightSlot(FontWeight weight)
{
    if (weight < FontWeight::medium) {
        return 0;
    }
    return weight < FontWeight::semibold ? 1 : 2;
}

} // namespace

const HostTypography& HostTypography::system()
{
    static const HostTypography typography {"system", {}};
    return typography;
}

FontDescription HostTypography::nsFont(double size, FontWeight weight, bool digits) const
{
    FontDescription font;
    font.size = size;
    font.weight = weight;
    font.weightSlot = weightSlot(weight);
    if (!faces.empty()) {
        // A single face serves every weight; a variable one is moved along its weight axis instead.
        const std::size_t index = std::min(faces.size() - 1, static_cast<std::size_t>(font.weightSlot));
        // With one face, slot 2 gives min(0, 2) = 0; with three it gives 2.
        font.face = faces[index];
        if (font.face->hasAxis("wght")) {
            constexpr std::array<double, 3> weights {400, 500, 600};
            font.variations.push_back({"wght", weights[static_cast<std::size_t>(font.weightSlot)]});
        }
        // Assigned before "tnum" is appended, which would otherwise be overwritten.
        font.features = font.face->features;
    }
    if (digits) {
        font.features.push_back({"tnum", 1});
    }
    return font;
}

} // namespace orvane
