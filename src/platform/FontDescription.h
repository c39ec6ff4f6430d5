#pragma once

#include "platform/FontFace.h"
#include "platform/FontWeight.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// A font to draw with, in terms no toolkit owns; the panel's widgets turn it into their own font.
struct FontDescription
{
    struct Variation
    {
        std::string tag;
        double value = 0;

        bool operator==(const Variation&) const = default;
    };

    // None: the system's interface font.
    std::optional<FontFace> face;
    double size = 0;
    FontWeight weight = FontWeight::regular;
    // 0 for regular, 1 for medium, 2 for semibold and heavier requests.
    int weightSlot = 0;
    // Axis positions to set on the face.
    std::vector<Variation> variations;
    // Every OpenType feature to apply: the face's own, then those of the request.
    std::vector<FontFace::Feature> features;
};

} // namespace orvane
