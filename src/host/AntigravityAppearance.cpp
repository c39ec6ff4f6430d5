/*
 * Maps one JSON string to an appearance through early returns, keeping "not set", which is dark,
 * apart from "cannot tell", which is none.
 */
#include "host/AntigravityAppearance.h"

#include "base/BoundedFile.h"

#include <simdjson.h>

namespace orvane::AntigravityAppearance {

std::optional<HostAppearance> read(const Paths& paths)
{
    const auto file = BoundedFile::read(paths.home() / ".gemini" / "config" / "config.json",
                                        HostAppearances::configurationSizeLimit);
    if (file.status == BoundedFile::Status::notExist) {
        return HostAppearance::dark;
    }
    if (!file.ok()) {
        return std::nullopt;
    }
    // The mode read below is a view into the parser's memory, so the parser must outlive the
    // comparisons.
    simdjson::dom::parser parser;
    simdjson::dom::object configuration;
    // Broken JSON and a top level that is not an object both fail here.
    if (parser.parse(file.data).get_object().get(configuration) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    simdjson::dom::object userSettings;
    std::string_view mode;
    // A value of the wrong type counts as not set: a themeMode of 3 gives dark.
    if (configuration["userSettings"].get_object().get(userSettings) != simdjson::SUCCESS
        || userSettings["themeMode"].get_string().get(mode) != simdjson::SUCCESS) {
        return HostAppearance::dark;
    }
    if (mode == "THEME_MODE_LIGHT") {
        return HostAppearance::light;
    }
    if (mode == "THEME_MODE_DARK" || mode == "THEME_MODE_UNSPECIFIED") {
        return HostAppearance::dark;
    }
    return std::nullopt;
}

} // namespace orvane::AntigravityAppearance
