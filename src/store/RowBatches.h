#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// Rows go into SQLite many to a statement: every statement that writes keeps a journal of the
// pages it changes, once per statement rather than once per row. Batches are powers of two, so
// that a few prepared statements, kept by their slot, serve any number of rows.
struct RowBatches
{
    // The slot of the largest batch, at most 2^(slots - 1) rows, that `remaining` rows fill.
    static std::size_t slotFor(std::size_t remaining, std::size_t slots);
    static std::size_t rowsIn(std::size_t slot) { return std::size_t {1} << slot; }
    // `row` `count` times, comma-separated: the VALUES of one batch.
    static std::string values(std::string_view row, std::size_t count);
};

} // namespace orvane
