#include "host/CodexAppearance.h"

#include "platform/BoundedFile.h"

#include <simdjson.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <string_view>
#include <vector>

namespace orvane::CodexAppearance {
namespace {

// The line breaks of Unicode text: LF, VT, FF, CR, NEL, LINE and PARAGRAPH SEPARATOR.
bool isLineBreak(UChar32 character)
{
    return (character >= 0x0A && character <= 0x0D) || character == 0x85 || character == 0x2028 || character == 0x2029;
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result;
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    std::int32_t position = 0;
    while (position < length) {
        const std::int32_t at = position;
        UChar32 character = 0;
        U8_NEXT(text.data(), position, length, character);
        if (isLineBreak(character)) {
            result.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            start = position;
        }
    }
    result.push_back(text.substr(static_cast<std::size_t>(start)));
    return result;
}

std::string_view trimmedOfBlanks(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// What a regular expression's "\s" takes: tab, the line breaks and the Unicode separators.
std::string_view skipSpaces(std::string_view text)
{
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t position = 0;
    while (position < length) {
        std::int32_t next = position;
        UChar32 character = 0;
        U8_NEXT(text.data(), next, length, character);
        const bool space = character == '\t' || character == '\n' || character == '\f' || character == '\r'
            || (character >= 0 && (U_GET_GC_MASK(character) & U_GC_Z_MASK) != 0);
        if (!space) {
            break;
        }
        position = next;
    }
    return text.substr(static_cast<std::size_t>(position));
}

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
    for (const std::string_view rawLine : lines(file.data)) {
        const std::string_view line = trimmedOfBlanks(rawLine);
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
