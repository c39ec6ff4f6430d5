#pragma once

#include "base/SimdjsonForward.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace orvane {

// Token counts of one response or one running total. cached is part of input, reasoning part of output.
struct TokenUsage
{
    std::int64_t input = 0;
    std::int64_t cached = 0;
    std::int64_t output = 0;
    std::int64_t reasoning = 0;

    // Negative counts become 0, then cached is capped at input and reasoning at output.
    static TokenUsage clamped(std::int64_t input, std::int64_t cached, std::int64_t output, std::int64_t reasoning);
    // Reads "input_tokens", "cached_input_tokens", "output_tokens", "reasoning_output_tokens";
    // only JSON numbers count (fractions cut toward zero), anything else is 0.
    static TokenUsage fromJson(const simdjson::dom::element& counts);
    static TokenUsage fromJson(const nlohmann::json& counts);

    // The usage between an older running total and this one; none when input or output went back.
    std::optional<TokenUsage> delta(const TokenUsage& older) const;

    std::int64_t total() const { return input + output; }

    // The stored form: {"input","cached","output","reasoning"} in that order, all required on reading.
    nlohmann::ordered_json stored() const;
    static TokenUsage fromStored(const nlohmann::json& stored);

    bool operator==(const TokenUsage&) const = default;
};

} // namespace orvane
