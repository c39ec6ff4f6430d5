/*
 * Works out which characters leave an old text and which arrive in a new one, by comparing from
 * the right end or by an edit script, and records their offsets.
 */
#include "panel/CharacterChanges.h"

#include <algorithm>
#include <cstddef>

namespace orvane {
namespace {

// The shortest edit script through the longest common subsequence; labels here are a few dozen
// characters, so the quadratic table stays tiny.
void editScript(const std::vector<std::string>& from, const std::vector<std::string>& to, CharacterChanges& changes)
{
    const std::size_t n = from.size();
    const std::size_t m = to.size();
    // common[i][j]: the longest common subsequence of from[i...] and to[j...].
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the ends backwards, as a cell needs its neighbours below and to the right; the
    // extra zero row and column stand for an exhausted text.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            common[i][j] = from[i] == to[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && from[i] == to[j]) {
            ++i;
            ++j;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            // A tie removes before it inserts: "ab" to "ba" removes offset 0, keeps "b" and
            // inserts offset 1.
            changes.removed.insert(static_cast<int>(i++));
        } else {
            changes.inserted.insert(static_cast<int>(j++));
        }
    }
}

} // namespace

CharacterChanges::CharacterChanges(const std::vector<std::string>& from, const std::vector<std::string>& to,
                                   bool positional)
{
    if (!positional) {
        editScript(from, to, *this);
        return;
    }
    const int oldCount = static_cast<int>(from.size());
    const int newCount = static_cast<int>(to.size());
    // k counts from the right end: "19" to "119" matches 9 and 1, then inserts only offset 0.
    for (int k = 0; k < std::max(oldCount, newCount); ++k) {
        const int i = oldCount - 1 - k;
        const int j = newCount - 1 - k;
        if (i >= 0 && j >= 0 && from[static_cast<std::size_t>(i)] == to[static_cast<std::size_t>(j)]) {
            continue;
        }
        if (i >= 0) {
            removed.insert(i);
        }
        if (j >= 0) {
            inserted.insert(j);
        }
    }
}

} // namespace orvane
