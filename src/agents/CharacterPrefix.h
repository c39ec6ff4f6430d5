#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// The first `count` user-perceived characters (grapheme clusters) of UTF-8 text, so a cut never
// splits an accented letter or an emoji sequence.
std::string characterPrefix(std::string_view text, std::size_t count);

} // namespace orvane
