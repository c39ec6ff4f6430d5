#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::UnicodeText {

// Without the Unicode white space (line breaks included) at either end.
std::string trimmed(std::string_view text);
// The full Unicode lower-case mapping, independent of any locale ("İ" becomes "i̇", "Σ" "σ").
std::string lowercased(std::string_view text);

// The text split at every line break (LF, VT, FF, CR, NEL, LINE and PARAGRAPH SEPARATOR), as a
// configuration scan takes its lines.
std::vector<std::string_view> lines(std::string_view text);
// Without spaces and tabs at either end.
std::string_view trimmedOfBlanks(std::string_view line);
// The text after the white space at its start, taking what a regular expression's "\s" takes: tab, the
// line breaks and the Unicode separators.
std::string_view skipSpaces(std::string_view text);

} // namespace orvane::UnicodeText
