#include "agents/RecordRules.h"

#include <gtest/gtest.h>

#include <simdjson.h>

#include <string>

namespace orvane {
namespace {

// Reads the member "v" of {"v": json}, or a missing value when json is empty.
class Value
{
public:
    explicit Value(const std::string& json)
        : document(parser.parse(json.empty() ? std::string("{}") : "{\"v\":" + json + "}").value())
    {
    }

    RecordRules::Value get() const { return document["v"]; }

private:
    simdjson::dom::parser parser;
    simdjson::dom::element document;
};

TEST(RecordRulesTest, NumbersFromNumbersTextsAndBooleans)
{
    struct Case
    {
        const char* json;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {R"("12.5")", 12.5},
        {R"(" 12.5")", std::nullopt},
        {R"("12.5 ")", std::nullopt},
        {R"("12.5x")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("+3e2")", 300},
        {R"("0x1p4")", 16},
        {R"("-1")", std::nullopt},
        {"-1", std::nullopt},
        {"0", 0},
        {"-0.0", 0},
        {R"("nan")", std::nullopt},
        {R"("inf")", std::nullopt},
        {R"("1e400")", std::nullopt},
        {"18446744073709551615", 18446744073709551615.0},
        {"true", 1},
        {"false", 0},
        {"null", std::nullopt},
        {R"({"a":1})", std::nullopt},
        {"[1]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(RecordRules::number(Value(item.json).get()), item.expected) << item.json;
    }
}

TEST(RecordRulesTest, StampsInSecondsMillisecondsOrDateTimeText)
{
    struct Case
    {
        const char* json;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"1700000000", 1700000000},
        {"1700000000000", 1700000000},
        {"100000000000", 100000000000},
        {"100000000001", 100000000.001},
        {R"("1700000000000")", 1700000000},
        {R"("2025-05-01T10:20:30Z")", 1746094830},
        {R"("2025-05-01T10:20:30.5Z")", 1746094830.5},
        {R"("2025-05-01 10:20:30")", std::nullopt},
        {"-5", std::nullopt},
        {"null", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(RecordRules::stamp(Value(item.json).get()), item.expected) << item.json;
    }
}

TEST(RecordRulesTest, CountsCapAndTruncate)
{
    struct Case
    {
        const char* json;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"9e12", 9'000'000'000'000},
        {"9000000000000", 9'000'000'000'000},
        {"9.000000000001e12", 0},
        {R"("42")", 42},
        {"12.9", 12},
        {"-3", 0},
        {R"("many")", 0},
        {"", 0},
        {"true", 1},
        {"[]", 0},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(RecordRules::count(Value(item.json).get()), item.expected) << item.json;
    }
}

TEST(RecordRulesTest, TextFormsOfValues)
{
    EXPECT_EQ(RecordRules::model(Value(R"("m1")").get()), "m1");
    EXPECT_EQ(RecordRules::model(Value("7").get()), "未记录模型");
    EXPECT_EQ(RecordRules::model(Value("").get()), "未记录模型");

    const std::pair<const char*, const char*> plain[] = {
        {R"("a/b")", "a/b"}, {"7", "7"},    {"7.0", "7"},        {"7.25", "7.25"}, {"1e21", "1000000000000000000000"},
        {"-2", "-2"},        {"true", "1"}, {"[1, 2]", "[1,2]"},
    };
    for (const auto& [json, expected] : plain) {
        EXPECT_EQ(RecordRules::plainText(Value(json).get().value()), expected) << json;
    }

    EXPECT_EQ(RecordRules::decimal(12), "12.0");
    EXPECT_EQ(RecordRules::decimal(12.25), "12.25");
    EXPECT_EQ(RecordRules::decimal(1746094830.123), "1746094830.123");
    EXPECT_EQ(RecordRules::decimal(0.1), "0.1");
}

} // namespace
} // namespace orvane
