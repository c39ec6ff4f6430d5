#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::CodexFontSetting {

inline constexpr std::uintmax_t configurationSizeLimit = 2 * 1024 * 1024;

// The interface font family that the Codex "config.toml" sets for the dark or the light chrome
// theme, found by a line scan; the first line that sets it decides, even when its value cannot be read.
std::optional<std::string> read(const std::filesystem::path& config, bool dark);

// A TOML string value at the start of the text, its escapes resolved when it is double-quoted;
// anything after the closing quote is ignored.
std::optional<std::string> quoted(std::string_view text);
// The "ui" family of a "fonts = { ... }" inline table within the text.
std::optional<std::string> inlineFamily(std::string_view text);

} // namespace orvane::CodexFontSetting
