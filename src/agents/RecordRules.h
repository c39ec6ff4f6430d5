#pragma once

#include "base/SimdjsonForward.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The reading rules every agent-record parser shares. A value is a lookup result, so a missing
// key, a lookup on something that is no object and a present value all go through the same door;
// a value of the wrong kind counts as missing.
class RecordRules
{
public:
    using Value = simdjson::simdjson_result<simdjson::dom::element>;

    // A number, also written as a whole C-locale numeric text (hexadecimal forms included) or as a
    // boolean (1 or 0); none when negative, not a number or infinite.
    static std::optional<double> number(const Value& value);
    // Seconds since 1970: a number (above 1e11 it is milliseconds) or an internet date-time text.
    static std::optional<double> stamp(const Value& value);
    // A token count: a number up to 9e12 cut toward zero; anything else is 0.
    static std::int64_t count(const Value& value);

    static std::optional<std::string_view> text(const Value& value);
    static std::optional<simdjson::dom::object> object(const Value& value);
    static std::optional<simdjson::dom::array> array(const Value& value);
    // The model name, or the placeholder when the record names none.
    static std::string model(const Value& value);
    // A text unchanged, a number in plain decimal form (no exponent), anything else as compact JSON.
    static std::string plainText(simdjson::dom::element value);
    // The shortest decimal that reads back to the same double, always with a digit after the point.
    static std::string decimal(double value);
};

} // namespace orvane
