/*
 * Pins down how a language choice is stored and how it becomes Chinese or English. A raw value has
 * to survive a round trip through its string, saved() reads the interfaceLanguage default, and
 * resolved() turns the system choice into a real language from an ordered list of preferred tags.
 * A stored value that is not an exact raw value falls back to system instead of failing.
 */
#include "model/InterfaceLanguage.h"

#include "fakes/MemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InterfaceLanguageTest, RawValuesRoundTripExactly)
{
    for (const InterfaceLanguage language : InterfaceLanguages::allCases) {
        EXPECT_EQ(InterfaceLanguages::fromRawValue(InterfaceLanguages::rawValue(language)), language);
    }
    EXPECT_EQ(InterfaceLanguages::rawValue(InterfaceLanguage::chinese), "zh-Hans");
    // Matching is by the exact string: a change of case, a shortened tag or an empty string gives
    // no language.
    for (const char* other : {"zh-hans", "EN", "System", "", "zh"}) {
        EXPECT_EQ(InterfaceLanguages::fromRawValue(other), std::nullopt) << other;
    }
}

TEST(InterfaceLanguageTest, SavedLanguageReadsOnlyTheExactRawValues)
{
    const struct
    {
        std::optional<nlohmann::json> stored;
        InterfaceLanguage expected;
    } cases[] = {
        {"zh-Hans", InterfaceLanguage::chinese},   {"en", InterfaceLanguage::english},
        {"system", InterfaceLanguage::system},     {"zh-hans", InterfaceLanguage::system},
        {"fr", InterfaceLanguage::system},         {1, InterfaceLanguage::system},
        {std::nullopt, InterfaceLanguage::system},
    };
    for (const auto& item : cases) {
        // Fresh defaults for each row, so the nullopt row, which stores nothing, cannot see the
        // value of an earlier one.
        testing::MemoryUserDefaults defaults;
        if (item.stored) {
            defaults.set("interfaceLanguage", *item.stored);
        }
        EXPECT_EQ(InterfaceLanguages::saved(defaults), item.expected) << (item.stored ? item.stored->dump() : "none");
    }
}

TEST(InterfaceLanguageTest, SystemFollowsTheFirstChineseOrEnglishPreference)
{
    using Languages = std::vector<std::string>;
    const struct
    {
        Languages preferred;
        InterfaceLanguage expected;
    } cases[] = {
        {{"fr-FR", "zh_Hant_TW"}, InterfaceLanguage::chinese},
        {{"en-GB", "zh-Hans-CN"}, InterfaceLanguage::english},
        {{"ZH_CN"}, InterfaceLanguage::chinese},
        {{"zh"}, InterfaceLanguage::chinese},
        {{"pt-BR"}, InterfaceLanguage::english},
        {{}, InterfaceLanguage::english},
        // Only the whole language subtag counts.
        {{"zha", "en"}, InterfaceLanguage::english},
        {{"eng", "zh"}, InterfaceLanguage::chinese},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(InterfaceLanguages::resolved(InterfaceLanguage::system, item.preferred), item.expected);
    }
    // An explicit choice wins over the preferences, even when they name the other language or are
    // empty.
    EXPECT_EQ(InterfaceLanguages::resolved(InterfaceLanguage::english, {"zh-CN"}), InterfaceLanguage::english);
    EXPECT_EQ(InterfaceLanguages::resolved(InterfaceLanguage::chinese, {}), InterfaceLanguage::chinese);
}

} // namespace
} // namespace orvane
