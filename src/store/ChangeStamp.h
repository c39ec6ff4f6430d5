#pragma once

#include <cstdint>
#include <utility>

namespace orvane {

// Equal at two moments when nothing in the cache changed between them, by one connection or
// another: SQLite's data version and the rows the asking connection changed and kept.
using ChangeStamp = std::pair<std::int64_t, std::int64_t>;

} // namespace orvane
