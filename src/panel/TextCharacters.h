#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// UTF-8 text split into the characters a user perceives (extended grapheme clusters), so a changed
// accent or emoji sequence is animated as one character.
std::vector<std::string> textCharacters(std::string_view text);

} // namespace orvane
