#include "agents/TokenUsage.h"

#include "text/JsonError.h"

#include <gtest/gtest.h>

#include <simdjson.h>

#include <nlohmann/json.hpp>

namespace orvane {
namespace {

TokenUsage parsed(const std::string& json)
{
    simdjson::dom::parser parser;
    return TokenUsage::fromJson(parser.parse(json).value());
}

TEST(TokenUsageTest, ReadsOnlyNumbersAndClamps)
{
    struct Case
    {
        const char* json;
        TokenUsage expected;
    };
    const Case cases[] = {
        {R"({"input_tokens":100,"cached_input_tokens":150,"output_tokens":-3,"reasoning_output_tokens":7})",
         {100, 100, 0, 0}},
        {R"({"input_tokens":"12","cached_input_tokens":null,"output_tokens":[1],"reasoning_output_tokens":{}})",
         {0, 0, 0, 0}},
        {R"({"input_tokens":10.9,"cached_input_tokens":-1.5,"output_tokens":4,"reasoning_output_tokens":2})",
         {10, 0, 4, 2}},
        {R"({"input_tokens":true,"output_tokens":18446744073709551615})", {0, 0, INT64_MAX, 0}},
        {R"({})", {0, 0, 0, 0}},
        {R"([1,2])", {0, 0, 0, 0}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(parsed(item.json), item.expected) << item.json;
        EXPECT_EQ(TokenUsage::fromJson(nlohmann::json::parse(item.json)), item.expected) << item.json;
    }
}

TEST(TokenUsageTest, DeltaDetectsResetsByInputAndOutputOnly)
{
    const TokenUsage newer {120, 10, 40, 5};
    EXPECT_EQ(newer.delta({100, 30, 40, 9}), (TokenUsage {20, 0, 0, 0}));
    EXPECT_FALSE(newer.delta({130, 0, 10, 0}));
    EXPECT_FALSE(newer.delta({100, 0, 41, 0}));
    // Cached and reasoning stay inside the delta's own input and output.
    EXPECT_EQ((TokenUsage {120, 60, 50, 30}).delta({100, 0, 40, 0}), (TokenUsage {20, 20, 10, 10}));
    EXPECT_EQ(newer.total(), 160);
}

TEST(TokenUsageTest, StoredFormRoundTripsInFieldOrder)
{
    const TokenUsage usage {1200, 800, 300, 40};
    EXPECT_EQ(usage.stored().dump(), R"({"input":1200,"cached":800,"output":300,"reasoning":40})");
    EXPECT_EQ(TokenUsage::fromStored(nlohmann::json::parse(usage.stored().dump())), usage);
    EXPECT_THROW(TokenUsage::fromStored(nlohmann::json::parse(R"({"input":1,"cached":0,"output":2})")), JsonError);
    EXPECT_THROW(TokenUsage::fromStored(nlohmann::json::parse(R"({"input":"1","cached":0,"output":2,"reasoning":0})")),
                 JsonError);
}

} // namespace
} // namespace orvane
