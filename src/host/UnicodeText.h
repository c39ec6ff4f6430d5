#pragma once

#include <string>
#include <string_view>

namespace orvane::UnicodeText {

// Without the Unicode white space (line breaks included) at either end.
std::string trimmed(std::string_view text);
// The full Unicode lower-case mapping, independent of any locale ("İ" becomes "i̇", "Σ" "σ").
std::string lowercased(std::string_view text);

} // namespace orvane::UnicodeText
