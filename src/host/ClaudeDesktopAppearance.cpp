/*
 * Loads one JSON file under a size limit and turns a single string setting into a theme, giving
 * none at the first step that fails.
 */
#include "host/ClaudeDesktopAppearance.h"

#include "base/BoundedFile.h"

#include <simdjson.h>

namespace orvane::ClaudeDesktopAppearance {

std::optional<HostAppearance> read(const Paths& paths)
{
    const auto file
        = BoundedFile::read(paths.otherAppSupport("Claude") / "config.json", HostAppearances::configurationSizeLimit);
    if (!file.ok()) {
        return std::nullopt;
    }
    simdjson::dom::parser parser;
    simdjson::dom::object settings;
    if (parser.parse(file.data).get_object().get(settings) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    std::string_view mode;
    // A missing key and a value that is no string both end here.
    if (settings["userThemeMode"].get_string().get(mode) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return HostAppearances::fromRawValue(mode);
}

} // namespace orvane::ClaudeDesktopAppearance
