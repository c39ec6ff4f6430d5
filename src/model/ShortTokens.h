#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// A token count in at most a few characters: "999", "1.5K", "2.00M", "3.10B". The band is chosen
// on the exact count, so 999,999 reads "1000.0K" rather than jumping to "1.00M".
std::string shortTokens(std::int64_t count);

} // namespace orvane
