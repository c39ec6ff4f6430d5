#pragma once

#include "platform/FontWeight.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One face of a font, described without any toolkit: where its bytes are, what it is called, how it
// can vary, and the settings a copy of it carries.
struct FontFace
{
    // A variation axis, such as weight ("wght") or width ("wdth").
    struct Axis
    {
        std::string tag;
        double minimum = 0;
        double defaultValue = 0;
        double maximum = 0;

        bool operator==(const Axis&) const = default;
    };

    // An OpenType feature setting, such as {"ss01", 1}.
    struct Feature
    {
        std::string tag;
        int value = 0;

        bool operator==(const Feature&) const = default;
    };

    // A face made from font data keeps those bytes alive with it; an installed face names its file.
    std::shared_ptr<const std::string> data;
    std::filesystem::path file;
    // The face within a collection; for an installed variable font fontconfig may add a named instance
    // in the upper 16 bits, as FreeType takes it.
    long index = 0;
    std::string family;
    std::string style;
    std::vector<Axis> axes;
    // The OS/2 table's weight class; 0 for a font without that table.
    int weightClass = 0;
    // Set on the weighted copies that stand for a regular, medium and semibold member of one font.
    std::optional<FontWeight> weight;
    std::vector<Feature> features;

    bool hasAxis(std::string_view tag) const
    {
        for (const Axis& axis : axes) {
            if (axis.tag == tag) {
                return true;
            }
        }
        return false;
    }

    FontFace weighted(FontWeight trait) const
    {
        FontFace copy = *this;
        copy.weight = trait;
        return copy;
    }

    FontFace withFeatures(std::vector<Feature> settings) const
    {
        FontFace copy = *this;
        copy.features = std::move(settings);
        return copy;
    }
};

} // namespace orvane
