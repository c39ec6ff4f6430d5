#pragma once

#include <simdjson.h>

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

} // namespace orvane
