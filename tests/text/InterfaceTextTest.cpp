/*
 * Checks the Chinese and English interface texts: matching placeholders, distinct Chinese wording,
 * and typographic characters where ASCII ones would be easy to type. Three tests walk every key in
 * allCases, one pins chosen texts letter for letter, and the last provokes real store errors and
 * looks their messages up in the table. A new key is therefore covered by the general rules
 * without a change here.
 */
#include "text/InterfaceText.h"

#include "model/AppStrings.h"
#include "store/FileCursor.h"
#include "store/UsageStore.h"
#include "support/TemporaryFolder.h"
#include "text/StoreError.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Lists the placeholders in order of appearance: "%@ of %lld" gives "%@" and "%lld". Every other
// percent sign gives a "stray %" entry, so "%%" gives two.
std::vector<std::string> placeholders(std::string_view text)
{
    std::vector<std::string> found;
    // The search goes on one character after the percent sign, which is enough because neither
    // placeholder contains a second one.
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
        if (text.substr(at).starts_with("%@")) {
            found.emplace_back("%@");
        } else if (text.substr(at).starts_with("%lld")) {
            found.emplace_back("%lld");
        } else {
            found.emplace_back("stray %");
        }
    }
    return found;
}

// Gives failure messages a number to name the key by.
std::size_t index(InterfaceText key)
{
    return static_cast<std::size_t>(key);
}

TEST(InterfaceTextTest, BothLanguagesCarryTheSamePlaceholdersInOrder)
{
    for (const InterfaceText key : InterfaceTexts::allCases) {
        const Translations texts = InterfaceTexts::translations(key);
        EXPECT_FALSE(texts.chinese.empty()) << index(key);
        EXPECT_FALSE(texts.english.empty()) << index(key);
        // Comparing whole lists also catches a changed order: "%@ %lld" and "%lld %@" hold the
        // same placeholders but differ here.
        EXPECT_EQ(placeholders(texts.chinese), placeholders(texts.english)) << index(key);
        // Looking at the Chinese list is enough, since a stray sign in the English text alone
        // already fails the comparison above.
        for (const std::string& placeholder : placeholders(texts.chinese)) {
            EXPECT_NE(placeholder, "stray %") << index(key);
        }
    }
}

TEST(InterfaceTextTest, ChineseTextsAreDistinctSoDiagnosticsFindOneCase)
{
    std::set<std::string_view> seen;
    for (const InterfaceText key : InterfaceTexts::allCases) {
        // insert() reports false for a text that is already in the set, so the message shows the
        // repeated wording.
        EXPECT_TRUE(seen.insert(InterfaceTexts::chinese(key)).second) << InterfaceTexts::chinese(key);
    }
    // With distinct texts this also ties the length of allCases to count, so a key left out of the
    // list shows up.
    EXPECT_EQ(seen.size(), InterfaceTexts::count);
}

TEST(InterfaceTextTest, TypographicCharactersSurvive)
{
    struct Expected
    {
        InterfaceText key;
        std::string_view chinese;
        std::string_view english;
    };
    const Expected cases[] = {
        {InterfaceText::todayPeakSpeed, "今日最高速度", "Today\u2019s peak"},
        {InterfaceText::showTodayPeakSpeed, "显示今日最高速度", "Show today\u2019s peak speed"},
        {InterfaceText::todayTotal, "今日累计", "Today\u2019s total"},
        {InterfaceText::todayModels, "今日模型用量", "Today\u2019s models"},
        {InterfaceText::selectedSessionProject, "所选会话的项目", "Selected session\u2019s project"},
        {InterfaceText::loadingRecords, "正在整理本地记录\u2026", "Loading local records\u2026"},
        {InterfaceText::opacity, "透明度\u2026", "Opacity\u2026"},
        {InterfaceText::readFailed, "读取失败\uFF1A%@", "Read failed. %@"},
        {InterfaceText::dragHelp, "拖动移动\uFF0C靠近窗口边缘松手吸附",
         "Drag to move. Release near a window edge to dock."},
        {InterfaceText::incompleteCacheMigration, "本地用量缓存迁移未完成\uFF0C请重试",
         "Cache migration is incomplete. Try again."},
        {InterfaceText::oversizedImport, "记录过大\uFF0C暂未导入", "Record is too large to import"},
        {InterfaceText::statusTooltip, "orvane \u00B7 Token 用量", "orvane \u00B7 Token usage"},
        {InterfaceText::menuTitle, "orvane \u00B7 %@ 用量", "orvane \u00B7 %@ usage"},
        {InterfaceText::quotaRow, "%@  5 小时剩余 %@  每周剩余 %@", "%@  5h left %@  Weekly left %@"},
    };
    for (const Expected& expected : cases) {
        EXPECT_EQ(InterfaceTexts::chinese(expected.key), expected.chinese) << index(expected.key);
        EXPECT_EQ(InterfaceTexts::translations(expected.key).english, expected.english) << index(expected.key);
    }
    const std::string_view speedHelp = InterfaceTexts::chinese(InterfaceText::speedHelp);
    // The ideographic full stop takes three bytes in UTF-8, so the last three bytes are compared.
    // A text shorter than that would make substr throw.
    EXPECT_EQ(speedHelp.substr(speedHelp.size() - 3), "\u3002");
    EXPECT_EQ(speedHelp.find('.'), std::string_view::npos);
}

TEST(InterfaceTextTest, NoTextFallsBackToAsciiLookalikes)
{
    for (const InterfaceText key : InterfaceTexts::allCases) {
        const Translations texts = InterfaceTexts::translations(key);
        for (const std::string_view text : {texts.chinese, texts.english}) {
            EXPECT_EQ(text.find('\''), std::string_view::npos) << text;
            EXPECT_EQ(text.find("..."), std::string_view::npos) << text;
        }
        // Comma and colon are checked in the Chinese texts only, where the full-width forms
        // belong; in English the ASCII ones are right.
        EXPECT_EQ(texts.chinese.find(','), std::string_view::npos) << texts.chinese;
        EXPECT_EQ(texts.chinese.find(':'), std::string_view::npos) << texts.chinese;
    }
}

// The cache stores these texts and diagnostic() recognises them by equality, so the texts the
// store actually produces must be the table's own.
TEST(InterfaceTextTest, TextsTheCacheStoresAreTheTablesOwn)
{
    EXPECT_EQ(unassignedProject, InterfaceTexts::chinese(InterfaceText::unassignedProject));
    EXPECT_EQ(unrecordedModel, InterfaceTexts::chinese(InterfaceText::unknownModel));

    const AppStrings english {InterfaceLanguage::english, {}};
    testing::TemporaryFolder folder;
    // A folder with the database's name makes opening it as a file fail, even for root, whom file
    // modes would not stop.
    std::filesystem::create_directories(folder / "directory.sqlite");
    // Returns the message of the StoreError that `open` throws. Without one it returns "no error",
    // which then fails the comparison with the table and shows in the output.
    const auto storedBy = [](auto open) -> std::string {
        try {
            open();
        } catch (const StoreError& error) {
            return error.what();
        }
        return "no error";
    };
    struct Produced
    {
        std::string stored;
        InterfaceText key;
    };
    const Produced produced[] = {
        {storedBy([&] { UsageStore("/root", folder / "directory.sqlite"); }), InterfaceText::openCacheFailed},
        {storedBy([&] { UsageStore("/root", folder / "missing.sqlite", true); }), InterfaceText::readCacheFailed},
        {storedBy([&] {
             // 4096 bytes of x are no SQLite database, so the cache file exists but cannot be read
             // as one.
             folder.write("support/Halvora/usage-v2.sqlite", std::string(4096, 'x'));
             UsageStore::defaultDatabase(folder / "support");
         }),
         InterfaceText::incompleteCacheMigration},
    };
    for (const Produced& item : produced) {
        EXPECT_EQ(item.stored, InterfaceTexts::chinese(item.key));
        // The stored Chinese message has to lead back to its key, or an English interface could
        // not show the English text.
        EXPECT_EQ(english.diagnostic(item.stored), InterfaceTexts::translations(item.key).english);
    }
}

} // namespace
} // namespace orvane
