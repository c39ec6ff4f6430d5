#pragma once

#include "base/SqliteStatement.h"

#include <filesystem>
#include <functional>
#include <string>

namespace orvane {

// Runs one read-only query on an Antigravity database and calls `row` with the statement positioned
// on each result row. A database reached through a symbolic link, or missing, gives no rows; one
// that cannot be read while Antigravity holds it is read again as immutable, unless a write-ahead
// log lies beside it (an immutable open would miss the log's pages).
void readAntigravityRows(const std::filesystem::path& database, const std::string& sql,
                         const std::function<void(const SqliteStatement&)>& row);

} // namespace orvane
