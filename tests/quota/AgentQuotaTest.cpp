/*
 * Passes agent payloads to AgentQuota::capture, which stores what it understands as a JSON file
 * per agent, and reads the result back through AgentQuota::read. For Claude, read also considers a
 * desktop history file and returns the newer of the two observations. Times are seconds since the
 * epoch and are passed in, so no test depends on the real clock. Homes are temporary and made anew
 * for a test or case, so stored quotas do not leak between them.
 */
#include "quota/AgentQuota.h"

#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"
#include "text/JsonError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using testing::FakePaths;
using testing::TemporaryFolder;
using Window = AgentQuota::Window;

// This is 08:00 UTC on 15 January 2027, so a reset time of 08:30Z in a payload becomes 1800001800.
constexpr double now = 1'800'000'000;

// Lines count from one: getline replaces the text each round, so after two rounds it holds the
// second line.
std::string fixtureLine(const std::string& file, int line)
{
    std::ifstream stream(std::string(ORVANE_FIXTURES) + "/" + file);
    std::string text;
    for (int index = 0; index < line; ++index) {
        std::getline(stream, text);
    }
    return text;
}

struct Home
{
    TemporaryFolder folder;
    // Built from the folder's path, so it has to be declared after the folder.
    FakePaths paths {folder.path()};

    std::filesystem::path quotas() const { return AgentQuota::defaultDirectory(paths); }
    // Works as a round trip because the folder written to is the default one for the same paths
    // that read is given. If capture ignores the payload, an earlier file would be read instead.
    std::optional<AgentQuota> captured(AgentSource source, std::string_view payload) const
    {
        AgentQuota::capture(source, payload, quotas(), now);
        return AgentQuota::read(source, paths);
    }
    void writeHistory(const std::string& contents) const
    {
        folder.write(".config/Claude/plan-usage-history.json", contents);
    }
};

// An empty window or group is an expectation in itself: the captured quota must lack it too.
struct CaptureCase
{
    const char* name;
    AgentSource source;
    std::string payload;
    std::optional<Window> fiveHours;
    std::optional<Window> weekly;
    std::optional<std::string> group;
};

TEST(AgentQuotaTest, CapturesThePayloadsWindows)
{
    // The weekly reset is written with an offset: 10:30+02:00 is the same instant as the 08:30Z
    // above it, so both windows expect 1800001800. The Gemini entry is there to be passed over.
    const std::string gpt = R"({"product":"antigravity","model":{"id":"OpenAI-GPT-5"},"quota":{
        "3p-5h":{"remaining_fraction":0.4,"reset_time":"2027-01-15T08:30:00Z"},
        "3p-weekly":{"remaining_fraction":1,"reset_time":"2027-01-15T10:30:00+02:00"},
        "gemini-5h":{"remaining_fraction":0.9}}})";
    // Claude reports the percentage used, which is turned into the fraction left: 25 gives (100 -
    // 25) / 100 = 0.75. Antigravity already reports the fraction left. A value that is out of
    // range, of the wrong kind or disabled costs only its own window, and an unreadable reset time
    // costs only the reset. A Claude entry that is not an object is stricter and costs all
    // windows, even a valid one beside it.
    const CaptureCase cases[] = {
        {"Claude status line with one window", AgentSource::claude,
         fixtureLine("claude/statusline/StatusLine.rl-5h-0.4234-no-7d.jsonl", 2),
         Window {(100 - 42.3) / 100, 1797645600}, std::nullopt, std::nullopt},
        {"Claude status line with both windows", AgentSource::claude,
         fixtureLine("claude/statusline/StatusLine.jsonl", 4), Window {0.58, 1797645600}, Window {0.83, 1797897600},
         std::nullopt},
        {"Claude used percentages", AgentSource::claude,
         R"({"rate_limits":{"five_hour":{"used_percentage":25,"resets_at":1800001000},
             "seven_day":{"used_percentage":80,"resets_at":1800500000.5}}})",
         Window {0.75, 1800001000}, Window {0.2, 1800500000.5}, std::nullopt},
        {"Claude percentages out of range", AgentSource::claude,
         R"({"rate_limits":{"five_hour":{"used_percentage":120},"seven_day":{"used_percentage":-5}}})", std::nullopt,
         std::nullopt, std::nullopt},
        {"Claude values of the wrong kind", AgentSource::claude,
         R"({"rate_limits":{"five_hour":{"used_percentage":"25"},"seven_day":{"used_percentage":0,"resets_at":"soon"}}})",
         std::nullopt, Window {1, std::nullopt}, std::nullopt},
        {"Claude without rate limits", AgentSource::claude, R"({"model":{"id":"claude-opus"}})", std::nullopt,
         std::nullopt, std::nullopt},
        {"Claude limits with an entry that is not an object", AgentSource::claude,
         R"({"rate_limits":{"five_hour":{"used_percentage":25},"extra":3}})", std::nullopt, std::nullopt, std::nullopt},
        {"Antigravity GPT model reads the 3p entries", AgentSource::antigravity, gpt, Window {0.4, 1800001800},
         Window {1, 1800001800}, "Claude/GPT"},
        {"Antigravity without a model but with Gemini entries", AgentSource::antigravity,
         R"({"product":"antigravity","quota":{"3p-5h":{"remaining_fraction":0.1},
             "gemini-weekly":{"remaining_fraction":0.5}}})",
         std::nullopt, Window {0.5, std::nullopt}, "Gemini"},
        {"Antigravity Gemini model", AgentSource::antigravity,
         R"({"product":"antigravity","model":{"id":"gemini-3-pro"},"quota":{"gemini-5h":{"remaining_fraction":0}}})",
         Window {0, std::nullopt}, std::nullopt, "Gemini"},
        {"Antigravity model that names neither family", AgentSource::antigravity,
         R"({"product":"antigravity","model":{"id":"other"},"quota":{"3p-5h":{"remaining_fraction":0.3}}})",
         Window {0.3, std::nullopt}, std::nullopt, "Claude/GPT"},
        {"Antigravity disabled, out of range and fractional-second entries", AgentSource::antigravity,
         R"({"product":"antigravity","model":{"id":"claude-sonnet"},"quota":{
             "3p-5h":{"remaining_fraction":0.5,"disabled":true},
             "3p-weekly":{"remaining_fraction":0.6,"disabled":false,"reset_time":"2027-01-15T08:30:00.250Z"}}})",
         std::nullopt, Window {0.6, std::nullopt}, "Claude/GPT"},
        {"Antigravity fraction above one", AgentSource::antigravity,
         R"({"product":"antigravity","quota":{"3p-5h":{"remaining_fraction":1.5}}})", std::nullopt, std::nullopt,
         "Claude/GPT"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        Home home;
        const auto quota = home.captured(example.source, example.payload);
        // A quota is stored even when no window could be used, as in the case without rate limits.
        ASSERT_TRUE(quota.has_value());
        EXPECT_EQ(quota->observedAt, now);
        // Stops the test on a mismatch, because the window is dereferenced below.
        ASSERT_EQ(quota->fiveHours.has_value(), example.fiveHours.has_value());
        if (example.fiveHours) {
            // Fractions come from a division and may differ in the last digits, while reset times
            // have to match exactly.
            EXPECT_NEAR(quota->fiveHours->fraction, example.fiveHours->fraction, 1e-12);
            EXPECT_EQ(quota->fiveHours->resetsAt, example.fiveHours->resetsAt);
        }
        ASSERT_EQ(quota->weekly.has_value(), example.weekly.has_value());
        if (example.weekly) {
            EXPECT_NEAR(quota->weekly->fraction, example.weekly->fraction, 1e-12);
            EXPECT_EQ(quota->weekly->resetsAt, example.weekly->resetsAt);
        }
        // The model picks the group: an id naming Gemini reads the gemini entries, any other id
        // here reads the 3p ones. Without a model, Gemini is chosen if it has entries, otherwise
        // "Claude/GPT". The group is set even when its windows turn out unusable.
        EXPECT_EQ(quota->group, example.group);
    }
}

TEST(AgentQuotaTest, WritesTheFileWithAbsentValuesLeftOut)
{
    Home home;
    AgentQuota::capture(AgentSource::claude, R"({"rate_limits":{"five_hour":{"used_percentage":25}}})", home.quotas(),
                        now);
    const auto stored = nlohmann::json::parse(testing::readFile(home.quotas() / "claude.json"));
    // Comparing the whole document also proves that the weekly window, the reset time and the
    // group are left out instead of being written as null.
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"observedAt":1800000000,"fiveHours":{"fraction":0.75}})"));
}

TEST(AgentQuotaTest, IgnoresPayloadsThatAreNotForItAndThrowsOnInvalidJson)
{
    Home home;
    // A Claude payload must be an object, and an Antigravity one must name its product in exactly
    // this lower-case spelling.
    const std::pair<AgentSource, const char*> ignored[] = {
        {AgentSource::claude, "[1,2]"},
        {AgentSource::antigravity, R"({"product":"Antigravity","quota":{"3p-5h":{"remaining_fraction":1}}})"},
        {AgentSource::antigravity, R"({"quota":{"3p-5h":{"remaining_fraction":1}}})"},
    };
    for (const auto& [source, payload] : ignored) {
        SCOPED_TRACE(payload);
        AgentQuota::capture(source, payload, home.quotas(), now);
        // Even the folder must not appear, so a payload has to be judged before anything is
        // created.
        EXPECT_FALSE(std::filesystem::exists(home.quotas()));
    }
    // Text that is no JSON is reported to the caller, unlike valid JSON that is merely not meant
    // for this agent. It leaves no folder behind either.
    EXPECT_THROW(AgentQuota::capture(AgentSource::claude, "{\"rate_limits\":", home.quotas(), now), JsonError);
    EXPECT_FALSE(std::filesystem::exists(home.quotas()));
}

TEST(AgentQuotaTest, ReplacesAnEarlierQuotaEvenWithoutWindows)
{
    Home home;
    home.captured(AgentSource::claude, R"({"rate_limits":{"five_hour":{"used_percentage":25}}})");
    // The new payload is valid but has no windows. The stored 0.75 must go all the same, or an
    // outdated value would still be shown.
    const auto replaced = home.captured(AgentSource::claude, R"({"rate_limits":{}})");
    ASSERT_TRUE(replaced.has_value());
    EXPECT_FALSE(replaced->fiveHours.has_value());
}

TEST(AgentQuotaTest, FailsWhenTheFolderCannotBeMade)
{
    Home home;
    // A plain file in the place of a parent folder makes creation fail whatever rights the user
    // has. The payload is an acceptable one, so the error can only come from the folder.
    home.folder.write("blocked", "a file where the folder should be");
    EXPECT_THROW(AgentQuota::capture(AgentSource::claude, "{}", home.folder / "blocked" / "Quotas", now),
                 std::filesystem::filesystem_error);
}

TEST(AgentQuotaTest, ReadsOnlySmallWellFormedQuotaFiles)
{
    const std::string valid = R"({"observedAt":5,"weekly":{"fraction":0.5},"group":null})";
    // Trailing spaces keep the JSON valid, so the first two cases differ in size alone: 4096 bytes
    // are read and 4097 are not. A stored fraction of 2 is still readable, because the range is
    // applied later by remaining. The observation time and a window's fraction are required, while
    // null counts as absent for the group and the reset time.
    const std::pair<std::string, bool> cases[] = {
        {valid + std::string(4096 - valid.size(), ' '), true},
        {valid + std::string(4097 - valid.size(), ' '), false},
        {R"({"observedAt":5,"fiveHours":{"fraction":2,"resetsAt":null}})", true},
        {R"({"fiveHours":{"fraction":0.5}})", false},
        {R"({"observedAt":"5"})", false},
        {R"({"observedAt":5,"weekly":{"resetsAt":9}})", false},
        {R"({"observedAt":5,"weekly":{"fraction":0.5,"resetsAt":"9"}})", false},
        {R"({"observedAt":5,"group":7})", false},
        {"not json", false},
    };
    for (const auto& [contents, readable] : cases) {
        SCOPED_TRACE(contents.substr(0, 80));
        Home home;
        // Antigravity is used because Claude has the desktop history as a second source.
        home.folder.write(".local/share/orvane/Quotas/antigravity.json", contents);
        EXPECT_EQ(AgentQuota::read(AgentSource::antigravity, home.paths).has_value(), readable);
    }
    Home empty;
    EXPECT_FALSE(AgentQuota::read(AgentSource::antigravity, empty.paths).has_value());
}

TEST(AgentQuotaTest, TakesTheNewestDesktopSampleOfAVersionTwoHistory)
{
    Home home;
    // The history gives milliseconds and percentages used, so t 3000 with fh 50 becomes second 3
    // with 0.5 left. The newest sample is found by its time and not by its place in the list. It
    // is taken alone: the sd value of an older sample does not fill in the missing weekly window.
    home.writeHistory(R"({"version":2,"samples":[{"t":1000,"u":{"fh":10,"sd":20}},{"t":3000,"u":{"fh":50}},
        {"t":2000,"u":{"fh":1,"sd":1}}]})");
    const auto quota = AgentQuota::read(AgentSource::claude, home.paths);
    EXPECT_EQ(quota, (AgentQuota {3, Window {0.5, std::nullopt}, std::nullopt, std::nullopt}));
    EXPECT_FALSE(AgentQuota::read(AgentSource::antigravity, home.paths).has_value());
}

TEST(AgentQuotaTest, IgnoresUnusableDesktopHistories)
{
    // This sample is usable by itself, so each case that contains it fails for its one defect. A
    // later bad sample spoils the whole history instead of being skipped, and the case padded with
    // 256 KiB of spaces is still valid JSON but too large.
    const std::string sample = R"({"t":1000,"u":{"fh":10}})";
    const std::string cases[] = {
        R"({"version":1,"samples":[)" + sample + "]}",
        R"({"version":2,"samples":[]})",
        R"({"samples":[)" + sample + "]}",
        R"({"version":2,"samples":[)" + sample + R"(,{"t":"2000","u":{}}]})",
        R"({"version":2,"samples":[)" + sample + R"(,{"t":2000,"u":{"sd":"9"}}]})",
        R"({"version":2,"samples":[)" + sample + R"(,{"t":2000}]})",
        R"({"version":2,"samples":[)" + sample + "]}" + std::string(256 * 1024, ' '),
        "{",
    };
    for (const auto& contents : cases) {
        SCOPED_TRACE(contents.substr(0, 80));
        Home home;
        home.writeHistory(contents);
        EXPECT_FALSE(AgentQuota::read(AgentSource::claude, home.paths).has_value());
    }
}

TEST(AgentQuotaTest, ShowsWhicheverClaudeObservationIsNewer)
{
    Home home;
    AgentQuota::capture(AgentSource::claude,
                        R"({"rate_limits":{"five_hour":{"used_percentage":25,"resets_at":1800001000}}})", home.quotas(),
                        3);
    // 3000 milliseconds equal the captured second 3. On a tie the captured quota wins, which also
    // keeps its reset time.
    home.writeHistory(R"({"version":2,"samples":[{"t":3000,"u":{"fh":90,"sd":150}}]})");
    EXPECT_EQ(AgentQuota::read(AgentSource::claude, home.paths)->fiveHours, (Window {0.75, 1800001000}));

    home.writeHistory(R"({"version":2,"samples":[{"t":3001,"u":{"fh":90,"sd":150}}]})");
    const auto desktop = AgentQuota::read(AgentSource::claude, home.paths);
    // One millisecond more makes the desktop sample newer, and it replaces the quota as a whole,
    // so the captured reset time is gone. Its sd of 150 is out of range and costs only the weekly
    // window.
    EXPECT_EQ(desktop, (AgentQuota {3.001, Window {0.1, std::nullopt}, std::nullopt, std::nullopt}));
}

TEST(AgentQuotaTest, RemainingIsFreshForThirtyMinutesUntilTheWindowResets)
{
    const AgentQuota quota {now, Window {0.75, now + 100}, Window {0.2, std::nullopt}, std::nullopt};
    // 300 minutes select the five-hour window and 10080, which is seven days, the weekly one. Both
    // limits are exclusive: a value is gone at the very second of the reset and at 1800 seconds of
    // age, and a time before the observation gives nothing. The last case asks for 60 minutes, a
    // length that neither window has, and gets the weekly value.
    const struct
    {
        int minutes;
        double at;
        std::optional<double> expected;
    } cases[] = {
        {300, now, 0.75},
        {300, now + 99, 0.75},
        {300, now + 100, std::nullopt},
        {10080, now + 1799, 0.2},
        {10080, now + 1800, std::nullopt},
        {10080, now - 1, std::nullopt},
        {60, now + 500, 0.2},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.minutes);
        SCOPED_TRACE(example.at - now);
        EXPECT_EQ(quota.remaining(example.minutes, example.at), example.expected);
    }
    // Such a fraction can come out of a stored file, so remaining has to apply the range itself.
    const AgentQuota stored {now, Window {1.5, std::nullopt}, std::nullopt, std::nullopt};
    EXPECT_FALSE(stored.remaining(300, now).has_value());
    EXPECT_FALSE(stored.remaining(10080, now).has_value());
}

TEST(AgentQuotaTest, WindowRuleRejectsFractionsOutsideZeroToOne)
{
    EXPECT_TRUE(Window::checked(0, std::nullopt));
    EXPECT_TRUE(Window::checked(1, 5));
    EXPECT_FALSE(Window::checked(std::nullopt, 5));
    EXPECT_FALSE(Window::checked(-0.01, std::nullopt));
    EXPECT_FALSE(Window::checked(1.01, std::nullopt));
    // Comparisons with NaN are false, so a check written as "below 0 or above 1" would let it
    // through.
    EXPECT_FALSE(Window::checked(std::nan(""), std::nullopt));
}

} // namespace
} // namespace orvane
