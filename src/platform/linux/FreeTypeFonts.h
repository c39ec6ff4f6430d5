#pragma once

#include "platform/Fonts.h"

namespace orvane {

// Fonts through FreeType (reading faces) and fontconfig (finding installed ones). Each call opens
// its own FreeType library, so one instance may serve several queues.
class FreeTypeFonts final : public Fonts
{
public:
    // User-provided, so that a const instance may be default-initialised: the class has no state.
    FreeTypeFonts();

    std::optional<FontFace> face(std::string data) const override;
    std::optional<FontFace> installed(const std::string& family) const override;
    std::optional<FontFace> systemFace() const override;
    std::optional<FontFace> monospacedFace() const override;
    std::optional<FontFace> serifFace() const override;

    // The installed family that draws Latin text for a family name or a generic name such as
    // "Sans Serif", whatever the locale's language.
    static std::optional<std::string> latinFamily(const std::string& family);
};

} // namespace orvane
