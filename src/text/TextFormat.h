#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane {

using FormatArgument = std::variant<std::string, std::int64_t>;

// Fills the "%@" (text) and "%lld" (64-bit integer) placeholders of an interface text in order. The
// texts are data, so they never reach printf. Anything else after a "%" is copied as it stands.
// Throws std::invalid_argument when the arguments do not fit the placeholders: a caller's mistake.
std::string formatText(std::string_view format, const std::vector<FormatArgument>& arguments);

} // namespace orvane
