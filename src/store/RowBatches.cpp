/*
 * Picks power-of-two batch sizes and builds the VALUES text for them.
 */
#include "store/RowBatches.h"

#include <algorithm>
#include <bit>

namespace orvane {

std::size_t RowBatches::slotFor(std::size_t remaining, std::size_t slots)
{
    // With 9 slots, 300 rows clamp to 256 and give slot 8; the remaining 44 give slot 5, 32 rows.
    // Zero counts as one.
    return std::bit_width(std::clamp<std::size_t>(remaining, 1, rowsIn(slots - 1))) - 1;
}

std::string RowBatches::values(std::string_view row, std::size_t count)
{
    std::string text;
    text.reserve(count * (row.size() + 1));
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0) {
            text += ',';
        }
        text += row;
    }
    return text;
}

} // namespace orvane
