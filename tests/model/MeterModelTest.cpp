/*
 * Checks what the model holds and says without running a refresh pass: start values, settings,
 * subscriptions, token text, labels, manual selection and language. Several tests write published
 * values such as `snapshot`, `loading` or `agent` straight into the model and then ask the method
 * that derives its answer from them. Nothing here settles the harness, so what is checked is what
 * the calls do at once. The tables on stored settings, labels and manual selection build a fresh
 * harness for each row, so no row inherits another's state.
 */
#include "model/MeterModel.h"

#include "model/MeterModelHarness.h"
#include "model/ShortTokens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

using testing::MemoryUserDefaults;
using testing::MeterModelHarness;

TEST(MeterModelTest, StartsOnCodexWithNothingReadAndTheQueuesItOwns)
{
    MeterModelHarness harness;
    MemoryUserDefaults languageDefaults;
    // The two stores disagree on purpose: English wins because a separate language store, when
    // given, takes precedence over `defaults`.
    languageDefaults.set("interfaceLanguage", "en");
    harness.defaults.set("interfaceLanguage", "zh-Hans");
    const auto model = harness.make(&languageDefaults);

    EXPECT_EQ(*model->language, InterfaceLanguage::english);
    EXPECT_EQ(*model->agent, AgentIdentity::codex);
    EXPECT_EQ(model->agent->bundleIdentifier, "com.openai.codex");
    EXPECT_EQ(*model->status, "正在整理本地记录…");
    EXPECT_TRUE(*model->loading);
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_EQ(*model->snapshot, UsageSnapshot());
    EXPECT_FALSE(model->hostAppearance->has_value());
    EXPECT_FALSE(*model->showingOpacity);
    EXPECT_FALSE(*model->isPresented);
    EXPECT_TRUE(*model->showPanel);
    EXPECT_FALSE(model->selectedDate->has_value());
    EXPECT_FALSE(model->attachedHost.has_value());

    const std::map<std::string, SerialQueue::Priority> expected {
        {"orvane.appearance", SerialQueue::Priority::utility},
        {"orvane.browsing", SerialQueue::Priority::userInitiated},
        {"orvane.usage", SerialQueue::Priority::utility},
    };
    // Equal sizes plus an at() that finds each expected label prove there is no other queue; at()
    // throws on a missing one.
    ASSERT_EQ(harness.queues.size(), expected.size());
    for (const auto& [label, priority] : expected) {
        EXPECT_EQ(harness.queues.at(label)->priority(), priority) << label;
        EXPECT_TRUE(harness.queues.at(label)->pending.empty()) << label;
    }
    // Making the model must not create the cache; opening it is left to the first refresh pass.
    EXPECT_FALSE(std::filesystem::exists(harness.database));
}

TEST(MeterModelTest, SettingsHaveDefaultsAndLegacyFallbacks)
{
    struct Case
    {
        const char* name;
        std::map<std::string, nlohmann::json> stored;
        double opacity;
        bool peak;
        bool follows;
        bool onlyForeground;
        std::optional<std::string> project;
    };
    // Opacity comes from a numeric `backgroundOpacity` held to 0..1, else it is 0 when `surface`
    // is "transparent", else 0.9. A value of the wrong type counts as absent: the text "0.4" falls
    // through to the surface and gives 0, and an `onlyForeground` of 1 is no boolean, so
    // `onlyWithCodex` decides with false. The model starts on Codex, so `project` applies and
    // `project.claude` does not.
    const std::vector<Case> cases {
        {"nothing stored", {}, 0.9, true, true, true, std::nullopt},
        {"transparent surface", {{"surface", "transparent"}}, 0, true, true, true, std::nullopt},
        {"other surface", {{"surface", "glass"}}, 0.9, true, true, true, std::nullopt},
        {"opacity wins over surface",
         {{"backgroundOpacity", 0.4}, {"surface", "transparent"}},
         0.4,
         true,
         true,
         true,
         std::nullopt},
        {"opacity of another kind",
         {{"backgroundOpacity", "0.4"}, {"surface", "transparent"}},
         0,
         true,
         true,
         true,
         std::nullopt},
        {"opacity above one", {{"backgroundOpacity", 1.7}}, 1, true, true, true, std::nullopt},
        {"opacity below zero", {{"backgroundOpacity", -0.2}}, 0, true, true, true, std::nullopt},
        {"legacy foreground", {{"onlyWithCodex", false}}, 0.9, true, true, false, std::nullopt},
        {"foreground wins over legacy",
         {{"onlyForeground", true}, {"onlyWithCodex", false}},
         0.9,
         true,
         true,
         true,
         std::nullopt},
        {"foreground of another kind",
         {{"onlyForeground", 1}, {"onlyWithCodex", false}},
         0.9,
         true,
         true,
         false,
         std::nullopt},
        {"switches off",
         {{"showTodayPeakSpeed", false}, {"followsWindow", false}},
         0.9,
         false,
         false,
         true,
         std::nullopt},
        {"switch of another kind", {{"followsWindow", 0}}, 0.9, true, true, true, std::nullopt},
        {"codex project",
         {{"project", "/work/alpha"}, {"project.claude", "/work/beta"}},
         0.9,
         true,
         true,
         true,
         "/work/alpha"},
        {"project of another kind", {{"project", 7}}, 0.9, true, true, true, std::nullopt},
    };
    for (const Case& item : cases) {
        MeterModelHarness harness;
        harness.defaults.values = item.stored;
        const auto model = harness.make();
        EXPECT_DOUBLE_EQ(*model->backgroundOpacity, item.opacity) << item.name;
        EXPECT_EQ(*model->showsTodayPeakSpeed, item.peak) << item.name;
        EXPECT_EQ(*model->followsWindow, item.follows) << item.name;
        EXPECT_EQ(*model->onlyForeground, item.onlyForeground) << item.name;
        EXPECT_EQ(*model->selectedProject, item.project) << item.name;
    }
}

TEST(MeterModelTest, DisplaySettingsAreWrittenBackAtOnce)
{
    MeterModelHarness harness;
    const auto model = harness.make();

    // NaN compares false with both bounds, so a plain clamp would let it through; it has to end as
    // 0. The last row goes back to the default of 0.9.
    const struct
    {
        double given;
        double kept;
    } opacities[] {{0.35, 0.35}, {1.5, 1}, {-3, 0}, {std::nan(""), 0}, {MeterModel::defaultBackgroundOpacity, 0.9}};
    int calls = 0;
    for (const auto& opacity : opacities) {
        model->setBackgroundOpacity(opacity.given);
        ++calls;
        EXPECT_DOUBLE_EQ(*model->backgroundOpacity, opacity.kept);
        EXPECT_EQ(harness.defaults.values.at("backgroundOpacity"), opacity.kept);
        // An opacity change is announced through onAppearanceChange once per call and not through
        // onChange, while each toggle below counts one onChange.
        EXPECT_EQ(harness.appearanceChanges, calls);
    }
    EXPECT_EQ(harness.changes, 0);

    model->toggleTodayPeakSpeed();
    model->toggleFollow();
    model->toggleVisibility();
    EXPECT_EQ(harness.changes, 3);
    EXPECT_FALSE(*model->showsTodayPeakSpeed);
    EXPECT_FALSE(*model->followsWindow);
    EXPECT_FALSE(*model->onlyForeground);
    EXPECT_EQ(harness.defaults.values.at("showTodayPeakSpeed"), false);
    EXPECT_EQ(harness.defaults.values.at("followsWindow"), false);
    EXPECT_EQ(harness.defaults.values.at("onlyForeground"), false);
    model->toggleVisibility();
    EXPECT_EQ(harness.defaults.values.at("onlyForeground"), true);

    // What was stored is what the next start reads.
    harness.defaults.values.at("backgroundOpacity") = 0.25;
    // A second model on the same harness shares its stored settings. 0.25 is put into the store
    // directly, so it cannot come from the first model, which still holds 0.9.
    EXPECT_DOUBLE_EQ(*harness.make()->backgroundOpacity, 0.25);
}

TEST(MeterModelTest, SubscribersHearBeforeThePublishedValueChanges)
{
    MeterModelHarness harness;
    const auto model = harness.make();
    std::vector<bool> seen;
    // The callback reads the value being changed, so it records the old one: true before the
    // switch goes off, false before it comes back on.
    auto subscription = model->subscribeWillChange([&] { seen.push_back(*model->showsTodayPeakSpeed); });

    model->toggleTodayPeakSpeed();
    model->toggleTodayPeakSpeed();
    EXPECT_EQ(seen, (std::vector<bool> {true, false}));

    subscription = {};
    model->toggleTodayPeakSpeed();
    EXPECT_EQ(seen.size(), 2U);
}

TEST(MeterModelTest, ShortTokensChoosesTheBandOnTheExactCount)
{
    // The band is chosen before rounding: 999,999 is below a million, so it is divided by 1,000
    // and rounds to 1000.0K, not 1.00M. K has one decimal, M and B have two, so 12,345,678,901
    // gives 12.35B. Counts under 1,000 are printed whole, and so are negative ones, however large.
    const std::vector<std::pair<std::int64_t, std::string>> cases {
        {0, "0"},
        {999, "999"},
        {-5, "-5"},
        {-2'000'000, "-2000000"},
        {1'000, "1.0K"},
        {1'550, "1.6K"},
        {999'999, "1000.0K"},
        {1'000'000, "1.00M"},
        {1'500'000, "1.50M"},
        {999'999'999, "1000.00M"},
        {2'000'000'000, "2.00B"},
        {12'345'678'901, "12.35B"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(shortTokens(count), text) << count;
    }
}

// A row of model state followed by the two labels expected from it, filled by position. `sessions`
// tells whether the model is given one session of the agent, and `running` counts only when
// `runtimeKnown` is true.
struct LabelCase
{
    const char* name;
    bool recognized;
    AgentIdentity agent;
    bool loading;
    bool sessions;
    std::string threadID;
    bool runtimeKnown;
    bool running;
    const char* runtime;
    const char* empty;
};

TEST(MeterModelTest, RuntimeAndEmptyRecordLabelsTakeTheFirstRuleThatApplies)
{
    const AgentIdentity terminalClaude {"org.gnome.Terminal", "Terminal", AgentSource::claude};
    const AgentIdentity grok {"ai.x.grok", "Grok", AgentSource::grok};
    const AgentIdentity antigravity {"com.google.antigravity", "Antigravity", AgentSource::antigravity};
    // Many rows meet the conditions of several rules, and the earlier rule must win: an
    // unrecognised target with a running thread still says "Unidentified", and Antigravity without
    // sessions says "Loading" while loading and "No records" only afterwards. The last row is
    // marked running but its runtime is unknown, so it says "Recorded".
    const std::vector<LabelCase> cases {
        {"unrecognised", false, AgentIdentity::codex, false, true, "t", true, true, "Unidentified", "Unidentified"},
        {"loading", true, terminalClaude, true, true, "t", true, true, "Loading", "Loading"},
        {"antigravity without sessions", true, antigravity, false, false, "t", true, true, "No records", "No records"},
        {"antigravity loading without sessions", true, antigravity, true, false, "t", true, true, "Loading", "Loading"},
        {"terminal without a thread", true, terminalClaude, false, true, "", true, true, "Select session",
         "No records"},
        {"grok without a thread", true, grok, false, true, "", true, true, "Unavailable", "Unavailable"},
        {"codex app without a thread", true, AgentIdentity::codex, false, true, "", true, false, "History",
         "No records"},
        {"running thread", true, terminalClaude, false, true, "t", true, true, "Running", "No records"},
        {"unknown runtime", true, terminalClaude, false, true, "t", false, true, "Recorded", "No records"},
    };
    for (const LabelCase& item : cases) {
        MeterModelHarness harness;
        const auto model = harness.make();
        model->agent = item.agent;
        model->targetRecognized = item.recognized;
        model->loading = item.loading;
        if (item.sessions) {
            model->agentSessions = {AgentSession {item.agent.source, "s"}};
        }
        UsageSnapshot snapshot;
        // Midnight at the start of 18 December. Without it the snapshot would count as one of
        // another day, and the empty-records label would be "Loading" in the rows that expect "No
        // records".
        snapshot.dayStart = MeterModelHarness::noon - 12 * 3600;
        snapshot.threadID = item.threadID;
        snapshot.runtimeKnown = item.runtimeKnown;
        snapshot.isRunning = item.running;
        model->snapshot = snapshot;
        EXPECT_EQ(model->runtimeLabel(), item.runtime) << item.name;
        EXPECT_EQ(model->emptyRecordsLabel(), item.empty) << item.name;
    }
}

TEST(MeterModelTest, DayLoadingUntilTheSnapshotIsOfTheStatisticsDay)
{
    MeterModelHarness harness;
    const auto model = harness.make();
    model->loading = false;
    EXPECT_TRUE(model->dayLoading()) << "a snapshot without a day is of another day";

    UsageSnapshot snapshot;
    snapshot.dayStart = MeterModelHarness::noon - 12 * 3600;
    model->snapshot = snapshot;
    EXPECT_FALSE(model->dayLoading());
    EXPECT_DOUBLE_EQ(model->statisticsDate(), MeterModelHarness::noon);

    // Midnight of 17 December, while the snapshot still holds the 18th, so the figures at hand are
    // of the wrong day.
    model->selectedDate = *snapshot.dayStart - MeterModelHarness::day;
    EXPECT_TRUE(model->dayLoading());
    EXPECT_EQ(model->emptyRecordsLabel(), "Loading");
    // Back to today, where the snapshot fits again, so the unrecognised target is the one
    // remaining cause of true.
    model->selectedDate = std::nullopt;
    model->targetRecognized = false;
    EXPECT_TRUE(model->dayLoading());
}

TEST(MeterModelTest, ManualSessionSelectionIsOfferedOutsideTheCodexApp)
{
    // Neither the agent's source nor its bundle decides alone. Codex in a terminal is offered the
    // choice once recognised, while the Codex app is not. The last two rows share a bundle, yet
    // unrecognised Claude Code is offered the choice and Cowork is not.
    const struct
    {
        AgentIdentity agent;
        bool recognized;
        bool offered;
    } cases[] {
        {AgentIdentity::codex, true, false},
        {{"org.gnome.Terminal", "Terminal", AgentSource::codex}, true, true},
        {{"org.gnome.Terminal", "Terminal", AgentSource::codex}, false, false},
        {{"com.anthropic.claudefordesktop", "Claude Code", AgentSource::claude}, false, true},
        {{"com.anthropic.claudefordesktop", "Claude", AgentSource::cowork}, false, false},
    };
    for (const auto& item : cases) {
        MeterModelHarness harness;
        const auto model = harness.make();
        model->agent = item.agent;
        model->targetRecognized = item.recognized;
        EXPECT_EQ(model->manualSessionSelection(), item.offered) << item.agent.bundleIdentifier;
    }
}

TEST(MeterModelTest, TextsFollowTheChosenLanguage)
{
    MeterModelHarness harness;
    // Set before make(): with no language stored, LANG is what picks Chinese here.
    harness.environment["LANG"] = "zh_CN.UTF-8";
    const auto model = harness.make();
    EXPECT_EQ(model->strings().text(InterfaceText::loading), "读取中");
    EXPECT_EQ(model->dayTitle(UsageDayKind::total), "今日累计");
    EXPECT_EQ(model->historyDate(), "—");

    UsageSnapshot snapshot;
    snapshot.historySpeedTime = MeterModelHarness::noon + 3 * 3600 + 5 * 60; // 15:05 UTC
    model->snapshot = snapshot;
    EXPECT_EQ(model->historyDate(), "12月18日 15:05");

    model->chooseLanguage(InterfaceLanguage::english);
    EXPECT_EQ(model->strings().text(InterfaceText::loading), "Loading");
    // Checked in pieces, so that the spaces and separators between date, time and PM stay free.
    const std::string english = model->historyDate();
    EXPECT_NE(english.find("Dec 18"), std::string::npos) << english;
    EXPECT_NE(english.find("3:05"), std::string::npos) << english;
    EXPECT_NE(english.find("PM"), std::string::npos) << english;
    // 12 hours back from noon is midnight, and a day more is 17 December 00:00 UTC; the title then
    // names that date instead of today.
    model->selectedDate = MeterModelHarness::noon - 12 * 3600 - MeterModelHarness::day;
    EXPECT_EQ(model->dayTitle(UsageDayKind::models), "Dec 17 · models");
}

} // namespace
} // namespace orvane
