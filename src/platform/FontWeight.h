#pragma once

namespace orvane {

// The weights a font can be asked for, valued as OpenType weight classes so they order naturally.
enum class FontWeight : int {
    thin = 100,
    extraLight = 200,
    light = 300,
    regular = 400,
    medium = 500,
    semibold = 600,
    bold = 700,
    heavy = 800,
    black = 900,
};

} // namespace orvane
