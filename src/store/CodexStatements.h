#pragma once

#include "base/SqliteStatement.h"

#include <array>
#include <cstddef>

namespace orvane {

// The statements that store Codex rows, prepared once per store: a first pass over a large home
// stores hundreds of logs, and each statement that inserts usage rows carries the summary
// triggers' programs, which SQLite compiles into every statement it prepares.
struct CodexStatements
{
    // Up to 256 rows a statement (RowBatches), well under SQLite's limit of 32,766 parameters;
    // each prepared at its first use.
    static constexpr std::size_t batchSizes = 9;

    std::array<SqliteStatement, batchSizes> usageInserts;
    std::array<SqliteStatement, batchSizes> threadInserts;
    SqliteStatement fileUpsert;
    SqliteStatement sessionUpsert;
};

} // namespace orvane
