#pragma once

#include "store/UsageStore.h"

#include <string>
#include <vector>

namespace orvane::testing {

// Every row of a query, its columns joined by "|", NULL written as NULL.
std::vector<std::string> table(UsageStore& store, const std::string& sql);

} // namespace orvane::testing
