#pragma once

#include <stdexcept>

namespace orvane {

// The failure of a mode whose work has not been written yet.
class NotBuiltYet : public std::runtime_error
{
public:
    NotBuiltYet()
        : std::runtime_error("orvane: this mode is not built yet")
    {
    }
};

} // namespace orvane
