#pragma once

#include <set>
#include <string>
#include <vector>

namespace orvane {

// Which characters of an old text leave and which of a new text arrive; offsets count user-perceived
// characters from 0.
struct CharacterChanges
{
    std::set<int> removed;
    std::set<int> inserted;

    CharacterChanges() = default;
    // Positional compares the texts aligned at their right ends, so the digits of two numbers line up
    // by place value whatever their lengths; otherwise the shortest edit script from old to new.
    CharacterChanges(const std::vector<std::string>& from, const std::vector<std::string>& to, bool positional);

    bool operator==(const CharacterChanges&) const = default;
};

} // namespace orvane
