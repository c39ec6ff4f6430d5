#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// The value of a text that reads completely as a decimal floating-point number ("12.0", "-3",
// "+1e3") and is finite; none for anything else, "inf", "nan", blanks or trailing characters
// included. Only such texts roll their digits when they change.
std::optional<double> finiteNumber(std::string_view text);

} // namespace orvane
