#pragma once

#include "platform/FontDescription.h"
#include "platform/FontFace.h"
#include "platform/FontWeight.h"

#include <string>
#include <vector>

namespace orvane {

// The interface faces of the host beside the panel, or the system font.
struct HostTypography
{
    // Tells typographies apart: "system", the Antigravity bundle identifier, or the font reader's key.
    std::string identity;
    // Empty for the system font; otherwise one face for every weight, or the regular, medium and
    // semibold faces in that order.
    std::vector<FontFace> faces;

    static const HostTypography& system();

    // The font for a size and weight; with `digits` its numbers are monospaced, so counters do not
    // jitter as they change.
    FontDescription nsFont(double size, FontWeight weight = FontWeight::regular, bool digits = false) const;

    // Faces are not compared: the identity already says where they came from.
    bool operator==(const HostTypography& other) const { return identity == other.identity; }
};

} // namespace orvane
