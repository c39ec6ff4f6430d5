#pragma once

#include <string_view>

namespace orvane {

// Whether the text is a UUID in its 8-4-4-4-12 hexadecimal form, in either case.
bool isUuidText(std::string_view text);

} // namespace orvane
