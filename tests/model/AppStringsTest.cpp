/*
 * Checks the texts shown to the user in English and Chinese: which language applies, how templates
 * are filled, how stored diagnostics are translated and how a day is titled. Language comes from
 * an explicit choice or, failing that, from the preferred languages. Diagnostics are stored in
 * Chinese and pass through ordered rules, where the first fitting rule wins. Day titles depend on
 * the arguments for day, present moment and time zone, so the tests do not read the clock.
 */
#include "model/AppStrings.h"

#include "fakes/MemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The language is fixed, so the list of preferred languages can stay empty. Both objects are const
// and shared by the tests below.
const AppStrings chinese {InterfaceLanguage::chinese, {}};
const AppStrings english {InterfaceLanguage::english, {}};

TEST(AppStringsTest, SystemLanguageDecidesTextsAndLocale)
{
    // French has no texts here, so the search goes on to the second entry. A Traditional Chinese
    // tag written with underscores still resolves to the one Chinese language, with locale zh_CN.
    const AppStrings traditional {InterfaceLanguage::system, {"fr-FR", "zh_Hant_TW"}};
    EXPECT_EQ(traditional.resolvedLanguage(), InterfaceLanguage::chinese);
    EXPECT_EQ(traditional.locale(), "zh_CN");
    EXPECT_EQ(traditional.text(InterfaceText::language), "语言");

    // An unsupported preference and a default-constructed object both end at English.
    for (const AppStrings& strings : {AppStrings {InterfaceLanguage::system, {"pt-BR"}}, AppStrings {}}) {
        EXPECT_EQ(strings.locale(), "en_US");
        EXPECT_EQ(strings.text(InterfaceText::language), "Language");
    }
    EXPECT_EQ(AppStrings({InterfaceLanguage::chinese, {"en-US"}}).locale(), "zh_CN");
}

TEST(AppStringsTest, StandardReadsTheSavedLanguageAndTheEnvironment)
{
    testing::MemoryUserDefaults defaults;
    // Answers for LANG and gives nothing for other names, which keeps the machine's real
    // environment out of the test.
    const auto environment = [](const std::string& name) -> std::optional<std::string> {
        return name == "LANG" ? std::optional<std::string>("zh_CN.UTF-8") : std::nullopt;
    };
    // Has to run before the language is saved below: with nothing stored, the environment's
    // language decides.
    EXPECT_EQ(AppStrings::standard(defaults, environment).text(InterfaceText::hookSaveFailed), "orvane 状态保存失败");
    defaults.set("interfaceLanguage", "en");
    const AppStrings saved = AppStrings::standard(defaults, environment);
    EXPECT_EQ(saved.language, InterfaceLanguage::english);
    // The saved choice does not stop the environment from being read. The encoding is cut off, so
    // "zh_CN.UTF-8" becomes "zh_CN".
    EXPECT_EQ(saved.preferredLanguages, std::vector<std::string> {"zh_CN"});
}

TEST(AppStringsTest, LanguageNamesStayInTheirOwnLanguage)
{
    // A language is named in itself whatever the interface uses, so users can find their own. The
    // entry for the system setting is an ordinary translated text.
    EXPECT_EQ(english.languageName(InterfaceLanguage::chinese), "中文");
    EXPECT_EQ(chinese.languageName(InterfaceLanguage::english), "English");
    EXPECT_EQ(english.languageName(InterfaceLanguage::system), "Follow System");
    EXPECT_EQ(chinese.languageName(InterfaceLanguage::system), "跟随系统");
}

TEST(AppStringsTest, FormatFillsTheTextOfTheLanguage)
{
    EXPECT_EQ(english.format(InterfaceText::showAllModels, 12), "All 12 models");
    EXPECT_EQ(chinese.format(InterfaceText::showAllModels, 12), "全部 12 个");
    // The arguments fill the template in the order given: agent, five-hour rest, weekly rest.
    EXPECT_EQ(english.format(InterfaceText::quotaRow, "Codex", "80%", "55%"), "Codex  5h left 80%  Weekly left 55%");
    EXPECT_EQ(chinese.format(InterfaceText::menuTitle, std::string("Claude Code")), "orvane · Claude Code 用量");
}

TEST(AppStringsTest, DiagnosticsFollowTheirRulesInOrder)
{
    // Order matters where rules overlap. "OpenCode 读取失败" is a table text, and by rule 4 it would
    // lose the word "records". "会话：a.jsonl 读取失败" fits rules 4 and 5, and rule 4 keeps its colon.
    // The Chinese column can differ from the stored text too: rule 3 prints the parsed number, so
    // "+1" becomes "1", and rule 5 turns the colon into " · ".
    const struct
    {
        std::string stored;
        std::string english;
        std::string chinese;
    } cases[] = {
        // Rule 1: a text of the table, whichever case it is.
        {"正在整理本地记录…", "Loading local records…", "正在整理本地记录…"},
        {"1 个记录文件", "1 log file", "1 个记录文件"},
        {"OpenCode 读取失败", "Could not read OpenCode records", "OpenCode 读取失败"},
        // Rule 2: the rest is translated in turn.
        {"读取失败：无法打开本地用量缓存", "Read failed. Could not open the local usage cache",
         "读取失败：无法打开本地用量缓存"},
        {"读取失败：", "Read failed. ", "读取失败："},
        {"读取失败：读取失败：disk", "Read failed. Read failed. disk", "读取失败：读取失败：disk"},
        // Rule 3: a count of log files, only with a whole 64-bit integer before the suffix.
        {"12 个记录文件", "12 log files", "12 个记录文件"},
        {"+1 个记录文件", "1 log file", "1 个记录文件"},
        {"-3 个记录文件", "-3 log files", "-3 个记录文件"},
        {"0 个记录文件", "0 log files", "0 个记录文件"},
        {" 个记录文件", " 个记录文件", " 个记录文件"},
        {"多 个记录文件", "多 个记录文件", "多 个记录文件"},
        {"1.5 个记录文件", "1.5 个记录文件", "1.5 个记录文件"},
        {"+-1 个记录文件", "+-1 个记录文件", "+-1 个记录文件"},
        {"99999999999999999999 个记录文件", "99999999999999999999 个记录文件", "99999999999999999999 个记录文件"},
        // Rule 4: the head is a file name, never translated, colon or not.
        {"sessions.json 读取失败", "Could not read sessions.json", "sessions.json 读取失败"},
        {"会话：a.jsonl 读取失败", "Could not read 会话：a.jsonl", "会话：a.jsonl 读取失败"},
        // Rule 5: the head stays, the tail is translated.
        {"Claude 导入：记录过大，暂未导入", "Claude 导入 · Record is too large to import",
         "Claude 导入 · 记录过大，暂未导入"},
        {"a：b：OpenCode 读取中断", "a · b · OpenCode read was interrupted", "a · b · OpenCode 读取中断"},
        // Rule 6.
        {"something else", "something else", "something else"},
        {"", "", ""},
    };
    for (const auto& item : cases) {
        // The object is the file-level constant, while item.english is the expected text of the
        // row.
        EXPECT_EQ(english.diagnostic(item.stored), item.english) << item.stored;
        EXPECT_EQ(chinese.diagnostic(item.stored), item.chinese) << item.stored;
    }
}

TEST(AppStringsTest, DiagnosticOfATextWithManyColonsDoesNotNest)
{
    std::string stored;
    // Each round adds one more head for rule 5. One nested call per colon would go 200000 deep and
    // could exhaust the stack.
    for (int index = 0; index < 200000; ++index) {
        stored += "x：";
    }
    // A table text at the very end proves that the translation reaches the last tail.
    stored += "无法读取本地用量缓存";
    const std::string shown = english.diagnostic(stored);
    EXPECT_TRUE(shown.starts_with("x · x · "));
    EXPECT_TRUE(shown.ends_with("x · Could not read the local usage cache"));
}

TEST(AppStringsTest, DiagnosticOfATextWithManyReadFailuresDoesNotNest)
{
    std::string stored;
    // Makes rule 2 and rule 5 take turns, so neither may nest on the way to the other.
    for (int index = 0; index < 200000; ++index) {
        stored += "读取失败：x：";
    }
    stored += "无法读取本地用量缓存";
    const std::string shown = english.diagnostic(stored);
    EXPECT_TRUE(shown.starts_with("Read failed. x · Read failed. x · "));
    EXPECT_TRUE(shown.ends_with("x · Could not read the local usage cache"));
    // The first "x：" starts at byte 15 and takes 4 bytes, one for x and three for the colon. The
    // cut at 19 leaves the remaining 199999 rounds, whose own translation must follow the first
    // round's unchanged.
    EXPECT_EQ(chinese.diagnostic(stored), "读取失败：x · " + chinese.diagnostic(stored.substr(stored.find("x：") + 4)));
}

// 2024-03-10 12:00 UTC, and moments around it.
constexpr double now = 1710072000;
constexpr double lastEveningUTC = 1710014400; // 2024-03-09 20:00 UTC, 03-10 04:00 in Shanghai
constexpr double earlierThisYear = 1707123600; // 2024-02-05 09:00 UTC
constexpr double lastYear = 1668934800; // 2022-11-20 09:00 UTC

TEST(AppStringsTest, DayTitleOfTodayNamesToday)
{
    // An hour before noon is still the same UTC day, so a moment need not equal the present one to
    // count as today.
    EXPECT_EQ(english.dayTitle(UsageDayKind::total, now - 3600, now, "UTC"), "Today’s total");
    EXPECT_EQ(chinese.dayTitle(UsageDayKind::total, now - 3600, now, "UTC"), "今日累计");
    EXPECT_EQ(english.dayTitle(UsageDayKind::models, now, now, "UTC"), "Today’s models");
    EXPECT_EQ(chinese.dayTitle(UsageDayKind::models, now, now, "UTC"), "今日模型用量");
}

TEST(AppStringsTest, DayTitleOfAnotherDayShowsTheDateWithYearOnlyWhenItDiffers)
{
    // February 2024 shares its year with the present moment and shows none, while the 2022 date
    // does. Chinese joins date and word without a separator.
    EXPECT_EQ(english.dayTitle(UsageDayKind::total, earlierThisYear, now, "UTC"), "Feb 5 · total");
    EXPECT_EQ(chinese.dayTitle(UsageDayKind::total, earlierThisYear, now, "UTC"), "2月5日累计");
    EXPECT_EQ(english.dayTitle(UsageDayKind::models, lastYear, now, "UTC"), "Nov 20, 2022 · models");
    EXPECT_EQ(chinese.dayTitle(UsageDayKind::models, lastYear, now, "UTC"), "2022年11月20日模型用量");
}

TEST(AppStringsTest, DayTitleCountsDaysInTheCalendarsTimeZone)
{
    EXPECT_EQ(english.dayTitle(UsageDayKind::total, lastEveningUTC, now, "UTC"), "Mar 9 · total");
    // In Shanghai the two moments are 04:00 and 20:00 on March 10, hence today. In UTC the first
    // is still on March 9.
    EXPECT_EQ(english.dayTitle(UsageDayKind::total, lastEveningUTC, now, "Asia/Shanghai"), "Today’s total");
    // New Year's Eve in London is already New Year's Day in Shanghai.
    constexpr double newYearUTC = 1704074400; // 2024-01-01 02:00 UTC
    constexpr double eveUTC = 1704052800; // 2023-12-31 20:00 UTC
    // Only six hours lie between the moments, yet in London both day and year differ, so the title
    // carries the year.
    EXPECT_EQ(english.dayTitle(UsageDayKind::total, eveUTC, newYearUTC, "Europe/London"), "Dec 31, 2023 · total");
    EXPECT_EQ(chinese.dayTitle(UsageDayKind::total, eveUTC, newYearUTC, "Asia/Shanghai"), "今日累计");
}

} // namespace
} // namespace orvane
