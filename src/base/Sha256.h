#pragma once

#include <string>
#include <string_view>

namespace orvane {

// SHA-256 of bytes as 64 lower-case hexadecimal digits. Agent event keys and hook state file names
// are built from it, so the text must stay the same in every process and every version.
class Sha256
{
public:
    static std::string hex(std::string_view bytes);
};

} // namespace orvane
