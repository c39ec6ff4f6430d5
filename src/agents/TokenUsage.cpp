/*
 * Reads token counts from two JSON libraries and writes and reads their stored form. Each library
 * has its own count helper, and the two must agree on every number so that both fromJson overloads
 * give the same usage; clamped() then keeps cached within input and reasoning within output.
 * Incoming counts are read leniently, with 0 for a bad field, whereas the stored form is read
 * strictly and throws JsonError.
 */
#include "agents/TokenUsage.h"

#include "text/JsonError.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

constexpr const char* inputKey = "input_tokens";
constexpr const char* cachedKey = "cached_input_tokens";
constexpr const char* outputKey = "output_tokens";
constexpr const char* reasoningKey = "reasoning_output_tokens";

std::int64_t truncated(double value)
{
    constexpr double limit = 9.2e18; // inside int64 range; counts this large are nonsense anyway
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::clamp(std::trunc(value), -limit, limit));
}

std::int64_t count(const simdjson::dom::object& object, const char* key)
{
    simdjson::dom::element value;
    if (object[key].get(value) != simdjson::SUCCESS) {
        return 0;
    }
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return value.get_int64().value_unsafe();
    // simdjson uses this type only for integers above the int64 maximum, so the count is capped
    // there.
    case simdjson::dom::element_type::UINT64:
        return std::numeric_limits<std::int64_t>::max();
    case simdjson::dom::element_type::DOUBLE:
        return truncated(value.get_double().value_unsafe());
    default:
        return 0;
    }
}

std::int64_t count(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        return 0;
    }
    // nlohmann counts unsigned values as integers too, so they are excluded here and get their own
    // range check below.
    if (found->is_number_integer() && !found->is_number_unsigned()) {
        return found->get<std::int64_t>();
    }
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(value);
    }
    if (found->is_number_float()) {
        return truncated(found->get<double>());
    }
    return 0;
}

std::int64_t storedCount(const nlohmann::json& stored, const char* key)
{
    const auto found = stored.find(key);
    // Signed and unsigned integers pass; a number written as 5.0 is a float and throws.
    if (found == stored.end() || !found->is_number_integer()) {
        throw JsonError(std::string("token usage lacks the integer \"") + key + "\"");
    }
    return found->get<std::int64_t>();
}

} // namespace

// Input and output are settled first because they are the caps: (100, 150, -5, 20) gives input
// 100, cached 100, output 0 and reasoning 0.
TokenUsage TokenUsage::clamped(std::int64_t input, std::int64_t cached, std::int64_t output, std::int64_t reasoning)
{
    TokenUsage usage;
    usage.input = std::max<std::int64_t>(input, 0);
    usage.output = std::max<std::int64_t>(output, 0);
    usage.cached = std::min(std::max<std::int64_t>(cached, 0), usage.input);
    usage.reasoning = std::min(std::max<std::int64_t>(reasoning, 0), usage.output);
    return usage;
}

TokenUsage TokenUsage::fromJson(const simdjson::dom::element& counts)
{
    simdjson::dom::object object;
    if (counts.get_object().get(object) != simdjson::SUCCESS) {
        return {};
    }
    return clamped(count(object, inputKey), count(object, cachedKey), count(object, outputKey),
                   count(object, reasoningKey));
}

TokenUsage TokenUsage::fromJson(const nlohmann::json& counts)
{
    if (!counts.is_object()) {
        return {};
    }
    return clamped(count(counts, inputKey), count(counts, cachedKey), count(counts, outputKey),
                   count(counts, reasoningKey));
}

std::optional<TokenUsage> TokenUsage::delta(const TokenUsage& older) const
{
    // Only a drop in input or output gives none; two equal totals give a usage of zeros.
    if (input < older.input || output < older.output) {
        return std::nullopt;
    }
    // From input 100 and cached 80 to input 110 and cached 95, input grows by 10 and cached by 15,
    // which is cut to 10. A cached or reasoning total that went back gives 0.
    TokenUsage difference;
    difference.input = input - older.input;
    difference.output = output - older.output;
    // The cached and reasoning parts stay inside the input and output of this delta.
    difference.cached = std::clamp<std::int64_t>(cached - older.cached, 0, difference.input);
    difference.reasoning = std::clamp<std::int64_t>(reasoning - older.reasoning, 0, difference.output);
    return difference;
}

nlohmann::ordered_json TokenUsage::stored() const
{
    // The ordered type keeps the keys in the order they are inserted here.
    nlohmann::ordered_json json;
    json["input"] = input;
    json["cached"] = cached;
    json["output"] = output;
    json["reasoning"] = reasoning;
    return json;
}

TokenUsage TokenUsage::fromStored(const nlohmann::json& stored)
{
    if (!stored.is_object()) {
        throw JsonError("token usage is not an object");
    }
    // Values are taken as stored, without clamping, so what stored() wrote reads back equal.
    TokenUsage usage;
    usage.input = storedCount(stored, "input");
    usage.cached = storedCount(stored, "cached");
    usage.output = storedCount(stored, "output");
    usage.reasoning = storedCount(stored, "reasoning");
    return usage;
}

} // namespace orvane
