#pragma once

#include "base/Environment.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// An installed application as its .desktop file describes it.
struct DesktopEntry
{
    // The desktop file id: the path below an applications folder, "/" turned into "-", without
    // ".desktop".
    std::string id;
    std::string name;
    // The Exec program resolved through PATH and links; empty when it cannot be found.
    std::filesystem::path program;
    std::string windowClass;

    // The entries of the XDG applications folders; an id found in an earlier folder hides the same
    // id further down, as a hidden entry hides it without taking its place.
    static std::vector<DesktopEntry> installed(const Environment& environment);
    // None when the text has no [Desktop Entry] group or the entry is hidden.
    static std::optional<DesktopEntry> parse(std::string id, std::string_view text, const Environment& environment);
};

} // namespace orvane
