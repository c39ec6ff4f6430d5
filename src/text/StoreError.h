#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// The failure of the cache, the OpenCode reader or the hook writer; what() is the user-visible text.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const std::string& message)
        : std::runtime_error(message)
    {
    }

    std::string message() const { return what(); }
};

} // namespace orvane
