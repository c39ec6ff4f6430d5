/*
 * Walks a TOML file line by line, remembers the current table header and joins it with each key
 * into one dotted name, so that the different ways to write the same setting compare as plain
 * text. Depending on the name that matches, the value is a quoted string, an inline table or a
 * string that itself holds JSON, and the helpers give nothing when the text has another shape.
 */
#include "host/CodexFontSetting.h"

#include "base/BoundedFile.h"
#include "host/UnicodeText.h"

#include <simdjson.h>

namespace orvane::CodexFontSetting {
namespace {

using UnicodeText::skipSpaces;

// After `name`, spaces, "=" and spaces at the start of the text: the rest; none when the text does
// not start so.
std::optional<std::string_view> afterAssignment(std::string_view text, std::string_view name)
{
    text = skipSpaces(text);
    if (!text.starts_with(name)) {
        return std::nullopt;
    }
    text = skipSpaces(text.substr(name.size()));
    if (!text.starts_with('=')) {
        return std::nullopt;
    }
    return skipSpaces(text.substr(1));
}

// The leftmost place where `name = ` follows the start of the text or one of the `separators` and
// is itself followed by `value`; a `name = ` with another value does not hide a later one.
std::optional<std::string_view> findAssignment(std::string_view text, std::string_view name,
                                               std::string_view separators, std::string_view value = {})
{
    // The view returned starts at the value itself, so a caller that asked for "{" finds the brace
    // first. The default empty `value` accepts whatever follows.
    const auto assignment = [&](std::string_view from) {
        const auto rest = afterAssignment(from, name);
        return rest && rest->starts_with(value) ? rest : std::nullopt;
    };
    for (std::size_t position = 0; position <= text.size(); ++position) {
        if (position == 0) {
            if (const auto rest = assignment(text)) {
                return rest;
            }
        }
        // A name counts only right after a separator and optional spaces, so "ui" is not found
        // inside "gui = 1".
        if (position < text.size() && separators.find(text[position]) != std::string_view::npos) {
            if (const auto rest = assignment(text.substr(position + 1))) {
                return rest;
            }
        }
    }
    return std::nullopt;
}

// Double-quoted TOML strings share their common escapes with JSON, so the JSON parser decodes
// them. A token that JSON refuses gives none, and `quoted` then falls back to the raw text.
std::optional<std::string> jsonString(std::string_view token)
{
    simdjson::dom::parser parser;
    std::string_view value;
    if (parser.parse(simdjson::padded_string(token)).get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return std::string(value);
}

// The "ui" string of the "fonts" object of a JSON object, written as a TOML string; `decided` is
// false when the text is no such object at all.
std::optional<std::string> jsonFamily(std::string_view text, bool& decided)
{
    simdjson::dom::parser parser;
    simdjson::dom::object fonts;
    decided = parser.parse(simdjson::padded_string(text))["fonts"].get(fonts) == simdjson::SUCCESS;
    std::string_view family;
    if (!decided || fonts["ui"].get(family) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return std::string(family);
}

// A quoted value may be JSON text: once it holds a "fonts" object, that result stands even without
// a "ui" string. Otherwise the value is searched as an inline table.
std::optional<std::string> themeValue(std::string_view value)
{
    if (const auto text = quoted(value)) {
        bool decided = false;
        auto family = jsonFamily(*text, decided);
        if (decided) {
            return family;
        }
    }
    return inlineFamily(value);
}

} // namespace

std::optional<std::string> quoted(std::string_view text)
{
    if (text.empty() || (text.front() != '"' && text.front() != '\'')) {
        return std::nullopt;
    }
    const char quote = text.front();
    std::size_t closing = std::string_view::npos;
    for (std::size_t position = 1; position < text.size(); ++position) {
        // Steps over the escaped character, so the inner quote of "a\"b" does not close the
        // string. In single quotes a backslash is plain text.
        if (quote == '"' && text[position] == '\\') {
            ++position;
        } else if (text[position] == quote) {
            closing = position;
            break;
        }
    }
    if (closing == std::string_view::npos) {
        return std::nullopt;
    }
    if (quote == '"') {
        if (auto decoded = jsonString(text.substr(0, closing + 1))) {
            return decoded;
        }
    }
    // For `''` the closing quote is at 1, which gives an empty string rather than none.
    return std::string(text.substr(1, closing - 1));
}

std::optional<std::string> inlineFamily(std::string_view text)
{
    const auto table = findAssignment(text, "fonts", ",{", "{");
    if (!table) {
        return std::nullopt;
    }
    std::string_view inside = table->substr(1);
    // From `{ fonts = { ui = "Inter" }, size = 1 }` this leaves ` ui = "Inter" `, so keys after
    // the fonts table are not searched.
    inside = inside.substr(0, inside.find('}'));
    const auto family = findAssignment(inside, "ui", ",");
    return family ? quoted(*family) : std::nullopt;
}

std::optional<std::string> read(const std::filesystem::path& config, bool dark)
{
    const auto file = BoundedFile::read(config, configurationSizeLimit);
    if (!file.ok() || !simdjson::validate_utf8(file.data.data(), file.data.size())) {
        return std::nullopt;
    }
    const std::string themeKey = dark ? "appearanceDarkChromeTheme" : "appearanceLightChromeTheme";
    const std::string themeTable = "desktop." + themeKey;
    std::string table;
    for (const std::string_view rawLine : UnicodeText::lines(file.data)) {
        const std::string_view line = UnicodeText::trimmedOfBlanks(rawLine);
        if (line.starts_with('[')) {
            if (const auto close = line.find(']'); close != std::string_view::npos) {
                table = std::string(line.substr(1, close - 1));
            }
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || line.starts_with('#')) {
            continue;
        }
        // Under [desktop.appearanceDarkChromeTheme] the key `fonts` becomes
        // "desktop.appearanceDarkChromeTheme.fonts". Before the first header the table is empty,
        // so the name starts with a dot and matches nothing below.
        const std::string key = table + "." + std::string(UnicodeText::trimmedOfBlanks(line.substr(0, equals)));
        const std::string_view value = UnicodeText::trimmedOfBlanks(line.substr(equals + 1));
        if (key == themeTable + ".fonts.ui") {
            return quoted(value);
        }
        if (key == themeTable) {
            return themeValue(value);
        }
        if (key == themeTable + ".fonts") {
            // The name is put back in front because inlineFamily searches for a "fonts"
            // assignment.
            return inlineFamily("fonts = " + std::string(value));
        }
    }
    return std::nullopt;
}

} // namespace orvane::CodexFontSetting
