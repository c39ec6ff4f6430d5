#pragma once

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace orvane {

// A JSON number of any of simdjson's three kinds as a double; none for every other kind.
inline std::optional<double> jsonNumber(const simdjson::dom::element& value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return static_cast<double>(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return static_cast<double>(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    default:
        return std::nullopt;
    }
}

// An integer, also one written with a zero fraction ("300.0"); none for fractions and other kinds.
inline std::optional<std::int64_t> jsonInteger(const simdjson::dom::element& value)
{
    std::int64_t integer = 0;
    if (value.get(integer) == simdjson::SUCCESS) {
        return integer;
    }
    double real = 0;
    if (value.get(real) == simdjson::SUCCESS && std::trunc(real) == real && std::abs(real) < 9e18) {
        return static_cast<std::int64_t>(real);
    }
    return std::nullopt;
}

} // namespace orvane
