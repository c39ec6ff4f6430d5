#pragma once

#include "panel/BackdropSurface.h"

namespace orvane {

// How the panel opacity (0...1, 0.9 by default) drives the backdrop: up to the default the material
// fades in with it under a light tint; above it the material is fully shown and the tint alone
// climbs to an opaque window background.
struct BackdropDensity
{
    static constexpr double initial = 0.9;

    double density = initial;

    // Out-of-range values are held at the nearest end.
    static BackdropDensity clamped(double value);
    // The density the backdrop is drawn at for the panel opacity on a surface. The material is
    // made to sit over a blur: without one, the text of the windows behind would read through the
    // default backdrop, so there the opacity's range up to the default spans clear to solid. An
    // opaque window is solid at every opacity.
    static BackdropDensity shown(double opacity, BackdropSurface surface);

    double materialAlpha() const;
    bool materialHidden() const;
    double tintAlpha() const;

    bool operator==(const BackdropDensity&) const = default;
};

} // namespace orvane
