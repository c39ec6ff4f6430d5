/*
 * Exercises typed setting keys against an in-memory store of JSON values. A key pairs a name with
 * a kind and, where given, a fallback: stored reads the raw entry and gives nothing when its kind
 * does not fit, while value puts the fallback in that place. The save, has and remove calls then
 * run in turn on one store, so each check builds on what the calls before it left there.
 */
#include "model/SettingKey.h"

#include "fakes/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvane {
namespace {

using testing::MemoryUserDefaults;

constexpr SettingKey<bool> flag {"flag", true};
constexpr SettingKey<double> amount {"amount", 0.5};
constexpr SettingKey<std::uint32_t> window {"window"};
constexpr SettingKey<std::string> text {"text", "fallback"};

TEST(SettingKeyTest, AValueOfAnotherKindReadsAsMissing)
{
    const struct
    {
        nlohmann::json stored;
        std::optional<bool> flag;
        std::optional<double> amount;
        // Numbers convert between the numeric kinds, so 7.9 reads as 7 with its fraction cut off,
        // yet neither 1 nor 7.9 passes as a bool.
        std::optional<std::uint32_t> window;
        std::optional<std::string> text;
    } cases[] = {
        {false, false, std::nullopt, std::nullopt, std::nullopt},
        {1, std::nullopt, 1.0, 1u, std::nullopt},
        {7.9, std::nullopt, 7.9, 7u, std::nullopt},
        {"true", std::nullopt, std::nullopt, std::nullopt, "true"},
        {nullptr, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {nlohmann::json::array({1}), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& item : cases) {
        MemoryUserDefaults defaults;
        // One value goes under all four names, so each key meets the same JSON.
        for (const char* name : {"flag", "amount", "window", "text"}) {
            defaults.set(name, item.stored);
        }
        EXPECT_EQ(flag.stored(defaults), item.flag) << item.stored.dump();
        EXPECT_EQ(amount.stored(defaults), item.amount) << item.stored.dump();
        EXPECT_EQ(window.stored(defaults), item.window) << item.stored.dump();
        EXPECT_EQ(text.stored(defaults), item.text) << item.stored.dump();
        // The fallback is true, so the stored false shows that a present value wins over it.
        EXPECT_EQ(flag.value(defaults), item.flag.value_or(true)) << item.stored.dump();
        EXPECT_EQ(text.value(defaults), item.text.value_or("fallback")) << item.stored.dump();
    }
}

TEST(SettingKeyTest, SavedValuesKeepTheirKindAndRemovingLeavesTheFallback)
{
    MemoryUserDefaults defaults;
    // Larger than 2147483647, so a detour through a signed 32-bit integer would lose it.
    window.save(defaults, 4000000000u);
    // An int goes in, but the key's kind decides what is stored: 2 becomes a floating-point
    // number.
    amount.save(defaults, 2);
    EXPECT_TRUE(defaults.values.at("window").is_number_unsigned()) << "window numbers stay integers";
    EXPECT_TRUE(defaults.values.at("amount").is_number_float());
    EXPECT_EQ(window.value(defaults), 4000000000u);

    EXPECT_FALSE(text.has(defaults));
    text.save(defaults, "kept");
    EXPECT_TRUE(text.has(defaults));
    EXPECT_EQ(text.value(defaults), "kept");
    text.remove(defaults);
    EXPECT_EQ(text.value(defaults), "fallback");
}

} // namespace
} // namespace orvane
