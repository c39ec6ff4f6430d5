#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// One row of the per-model table; list views identify it by the model name.
struct ModelTotal
{
    std::string model;
    std::int64_t tokens = 0;

    bool operator==(const ModelTotal&) const = default;
};

} // namespace orvane
