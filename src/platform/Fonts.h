#pragma once

#include "platform/FontFace.h"

#include <optional>
#include <string>

namespace orvane {

// The desktop's fonts: faces made from font data, installed families and the system's defaults.
class Fonts
{
public:
    virtual ~Fonts() = default;

    // The first face in the data; none when the data is no font the font engine can open.
    virtual std::optional<FontFace> face(std::string data) const = 0;
    // The regular face of the installed family with exactly this name (case as written), at size 12;
    // none when no installed family has that name.
    virtual std::optional<FontFace> installed(const std::string& family) const = 0;
    // The desktop's interface, monospaced and serif faces at size 12; none only without any font.
    virtual std::optional<FontFace> systemFace() const = 0;
    virtual std::optional<FontFace> monospacedFace() const = 0;
    virtual std::optional<FontFace> serifFace() const = 0;
};

} // namespace orvane
