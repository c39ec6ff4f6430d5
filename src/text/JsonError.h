#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// A document of our own (cursor, quota file, settings) that does not have the shape we wrote.
class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvane
