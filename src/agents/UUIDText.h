#pragma once

#include <string_view>

namespace orvane::UUIDText {

// Whether the text is a UUID in its hyphenated 36-character form, in either letter case.
bool isValid(std::string_view text);

} // namespace orvane::UUIDText
