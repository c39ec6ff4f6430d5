#include "host/CodexAppearance.h"

#include "base/BoundedFile.h"
#include "host/UnicodeText.h"

#include <simdjson.h>

#include <string_view>

namespace orvane::CodexAppearance {
namespace {

using UnicodeText::skipSpaces;

// Blanks, then the end of the line or a comment.
bool endsLine(std::string_view rest)
{
    rest = skipSpaces(rest);
    return rest.empty() || rest.starts_with('#');
}

bool opensDesktopTable(std::string_view header)
{
    constexpr std::string_view desktop = "[desktop]";
    return header.starts_with(desktop) && endsLine(header.substr(desktop.size()));
}

// `appearanceTheme = "dark"` or with single quotes, with optional blanks and a trailing comment.
// Gives the quoted value, or nothing when the line is no such setting.
std::optional<std::string_view> themeSetting(std::string_view line)
{
    constexpr std::string_view key = "appearanceTheme";
    if (!line.starts_with(key)) {
        return std::nullopt;
    }
    std::string_view rest = skipSpaces(line.substr(key.size()));
    if (!rest.starts_with('=')) {
        return std::nullopt;
    }
    rest = skipSpaces(rest.substr(1));
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) {
        return std::nullopt;
    }
    const char quote = rest.front();
    for (const std::string_view value : {"light", "dark", "system"}) {
        const std::string_view quoted = rest.substr(1);
        if (quoted.starts_with(value) && quoted.substr(value.size()).starts_with(quote)
            && endsLine(quoted.substr(value.size() + 1))) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<HostAppearance> read(const std::filesystem::path& root)
{
    const auto file = BoundedFile::read(root / "config.toml", HostAppearances::configurationSizeLimit);
    if (!file.ok() || !simdjson::validate_utf8(file.data.data(), file.data.size())) {
        return std::nullopt;
    }
    std::optional<HostAppearance> appearance;
    bool inDesktopTable = false;
    for (const std::string_view rawLine : UnicodeText::lines(file.data)) {
        const std::string_view line = UnicodeText::trimmedOfBlanks(rawLine);
        if (line.starts_with('[')) {
            // Any other header, the desktop table's own sub-tables included, ends the desktop table.
            inDesktopTable = opensDesktopTable(line);
        } else if (inDesktopTable) {
            if (const auto value = themeSetting(line)) {
                appearance = HostAppearances::fromRawValue(*value);
            }
        }
    }
    return appearance;
}

} // namespace orvane::CodexAppearance
