#include "host/ClaudeDesktopTracker.h"

#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::FakePaths;
using testing::TemporaryFolder;

constexpr std::int32_t pid = 4242;
constexpr std::uint64_t window = ClaudeDesktopTracker::window;

// Desktop session ids by the title of the session they run.
const std::map<std::string, std::string> desktopIDs = {
    {"alpha", "local_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c51"},
    {"beta", "local_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c52"},
    {"gamma", "local_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c53"},
    {"delta", "local_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c54"},
};

// One focus line as the app's main process writes it.
std::string focus(const std::string& stamp, const std::string& value)
{
    return stamp + " [info] [CCD] LocalSessions.setFocusedSession: sessionId=" + value + " source=sidebar\n";
}

std::string focusOn(const std::string& stamp, const std::string& title)
{
    return focus(stamp, desktopIDs.at(title));
}

// A log line of exactly `length` bytes, newline included, that is no focus line.
std::string filler(std::size_t length)
{
    const std::string head = "2026-12-18 11:00:00 [info] ";
    return head + std::string(length - head.size() - 1, 'x') + "\n";
}

// Seconds since 1970 of a wall-clock time in the system's time zone.
double localTime(int hour, int minute, int second)
{
    std::tm fields {};
    fields.tm_year = 2026 - 1900;
    fields.tm_mon = 11;
    fields.tm_mday = 18;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return static_cast<double>(std::mktime(&fields));
}

void append(const fs::path& file, const std::string& text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::app);
    stream << text;
}

class ClaudeDesktopTrackerTest : public ::testing::Test
{
protected:
    ClaudeDesktopTrackerTest()
    {
        for (const auto& [title, desktopID] : desktopIDs) {
            const std::string cli = "aaaaaaaa-0000-4000-8000-00000000000" + std::to_string(title.size());
            const nlohmann::json record
                = {{"sessionId", desktopID}, {"cliSessionId", cli}, {"title", title}, {"cwd", "/home/user/app"}};
            home.write(".config/Claude/claude-code-sessions/" + desktopID + ".json", record.dump());
        }
        fs::create_directories(logs);
    }

    // The title of the session the tracker reports, or "none".
    std::string viewed(std::optional<double> launchedAt = std::nullopt, bool singleWindow = true)
    {
        const auto context = tracker.update(pid, launchedAt, singleWindow);
        return context ? context->title : "none";
    }

    fs::path log(const std::string& name) const { return logs / name; }

    // Sets a log's modification time, in seconds from an arbitrary origin, to order logs.
    void touch(const std::string& name, int seconds) const
    {
        fs::last_write_time(log(name), fs::file_time_type(std::chrono::seconds(1'800'000'000 + seconds)));
    }

    TemporaryFolder home;
    FakePaths paths {home.path()};
    fs::path logs = home / ".config/Claude/logs";
    ClaudeDesktopTracker tracker {paths};
};

TEST_F(ClaudeDesktopTrackerTest, ReportsTheFocusedSessionFromTheCatalog)
{
    append(log("main.log"), filler(80) + focusOn("2026-12-18 12:00:01", "alpha"));

    const auto context = tracker.update(pid, std::nullopt);

    ASSERT_TRUE(context);
    EXPECT_EQ(context->threadID, "external/claude/aaaaaaaa-0000-4000-8000-000000000005");
    EXPECT_EQ(context->title, "alpha");
    EXPECT_EQ(context->cwd, "/home/user/app");
    EXPECT_EQ(context->projectName, "app");
}

TEST_F(ClaudeDesktopTrackerTest, ProcessIdsBelowOneLeaveLogsAndStateAlone)
{
    append(log("main.log"), focusOn("2026-12-18 12:00:01", "alpha"));
    ASSERT_EQ(viewed(), "alpha");
    fs::remove(log("main.log"));

    EXPECT_FALSE(tracker.update(0, std::nullopt));
    EXPECT_FALSE(tracker.update(-1, std::nullopt));
    // Had either call taken over the process, this one would start over without logs.
    EXPECT_EQ(viewed(), "alpha");
}

TEST_F(ClaudeDesktopTrackerTest, ReadsOnlyTheMainLogsOfTheLogFolder)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"main.log", true},  {"main7.log", true},     {"main12.log", true}, {"main.log.1", false},
        {"Main.log", false}, {"renderer.log", false}, {"mainx.log", false}, {"sub/main.log", false},
    };
    for (const auto& [name, read] : cases) {
        TemporaryFolder otherHome;
        FakePaths otherPaths(otherHome.path());
        ClaudeDesktopTracker fresh(otherPaths);
        const nlohmann::json record = {{"sessionId", desktopIDs.at("alpha")},
                                       {"cliSessionId", "aaaaaaaa-0000-4000-8000-000000000001"},
                                       {"title", "alpha"}};
        otherHome.write(".config/Claude/claude-code-sessions/" + desktopIDs.at("alpha") + ".json", record.dump());
        otherHome.write(".config/Claude/logs/" + name, focusOn("2026-12-18 12:00:01", "alpha"));

        EXPECT_EQ(fresh.update(pid, std::nullopt).has_value(), read) << name;
    }
}

TEST_F(ClaudeDesktopTrackerTest, ReadsLogsOldestFirstAndNeverGoesBackInTime)
{
    append(log("main.log"), focusOn("2026-12-18 12:00:05", "beta"));
    append(log("main1.log"), focusOn("2026-12-18 12:00:05", "alpha"));
    touch("main1.log", 0);
    touch("main.log", 10);
    // Equal stamps: the newer file's line comes last and wins.
    EXPECT_EQ(viewed(), "beta");

    // An older stamp appended later, in either file, is a line already overtaken.
    append(log("main1.log"), focusOn("2026-12-18 12:00:04", "gamma"));
    append(log("main.log"), focusOn("2026-12-18 12:00:03", "gamma"));
    EXPECT_EQ(viewed(), "beta");

    append(log("main1.log"), focusOn("2026-12-18 12:00:06", "gamma"));
    EXPECT_EQ(viewed(), "gamma");
}

TEST_F(ClaudeDesktopTrackerTest, EqualDatesAreOrderedByPath)
{
    append(log("main2.log"), focusOn("2026-12-18 12:00:05", "beta"));
    append(log("main1.log"), focusOn("2026-12-18 12:00:05", "alpha"));
    touch("main1.log", 0);
    touch("main2.log", 0);

    EXPECT_EQ(viewed(), "beta");
}

TEST_F(ClaudeDesktopTrackerTest, LinesFromBeforeTheLaunchDoNotCount)
{
    // Launched half a second into 12:00:00: the second before still counts as the launch.
    const double launch = localTime(12, 0, 0) + 0.5;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2026-12-18 11:59:58", "none"},
        {"2026-12-18 11:59:59", "none"},
        {"2026-12-18 12:00:00", "alpha"},
        {"2026-12-18 12:30:00", "alpha"},
    };
    for (const auto& [stamp, expected] : cases) {
        ClaudeDesktopTracker fresh(paths);
        fs::remove(log("main.log"));
        append(log("main.log"), focusOn(stamp, "alpha"));

        const auto context = fresh.update(pid, launch);
        EXPECT_EQ(context ? context->title : "none", expected) << stamp;
    }
}

TEST_F(ClaudeDesktopTrackerTest, OnlyNullAndLocalUUIDsChangeTheFocus)
{
    append(log("main.log"), focusOn("2026-12-18 12:00:01", "alpha"));
    ASSERT_EQ(viewed(), "alpha");

    append(log("main.log"), focus("2026-12-18 12:00:02", "local_not-a-uuid"));
    append(log("main.log"), focus("2026-12-18 12:00:03", "0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c52"));
    append(log("main.log"), focus("2026-12-18 12:00:04", "remote_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c52"));
    append(log("main.log"),
           "2026-12-1 12:00:05 [info] [CCD] LocalSessions.setFocusedSession: sessionId=" + desktopIDs.at("beta")
               + "\n");
    EXPECT_EQ(viewed(), "alpha");

    append(log("main.log"), focus("2026-12-18 12:00:06", "null"));
    EXPECT_EQ(viewed(), "none");

    // An equal stamp is accepted; the value ends at the line's end too.
    append(log("main.log"),
           "2026-12-18 12:00:06 [info] [CCD] LocalSessions.setFocusedSession: sessionId=" + desktopIDs.at("beta")
               + "\n");
    EXPECT_EQ(viewed(), "beta");
}

TEST_F(ClaudeDesktopTrackerTest, ANewLogCountsOnlyOverItsLastTwoMebibytes)
{
    // At its size the file is read whole; one byte more and its first (now partial) line is dropped.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {{window, "alpha"}, {window + 1, "none"}};
    for (const auto& [size, expected] : cases) {
        ClaudeDesktopTracker fresh(paths);
        const auto line = focusOn("2026-12-18 12:00:01", "alpha");
        fs::remove(log("main.log"));
        append(log("main.log"), std::string(size - window, '\n') + line + filler(window - line.size()));

        const auto context = fresh.update(pid, std::nullopt);
        EXPECT_EQ(context ? context->title : "none", expected) << size;
    }
}

TEST_F(ClaudeDesktopTrackerTest, ALargeNewLogIsReadFromTwoMebibytesBeforeItsEndWithoutItsFirstLine)
{
    const std::uint64_t mebibyte = 1024 * 1024;
    const auto early = focusOn("2026-12-18 12:00:09", "alpha");
    const auto atWindow = focusOn("2026-12-18 12:00:04", "beta");
    const auto next = focusOn("2026-12-18 12:00:03", "gamma");
    std::string content = filler(100) + early;
    content += filler(mebibyte - content.size());
    // The window starts exactly at the beta line, which is dropped as if it were a piece of a line.
    content += atWindow + next;
    content += filler(3 * mebibyte - content.size());
    append(log("main.log"), content);

    // Read from the start, alpha would win; without the drop, beta would win over the older gamma.
    EXPECT_EQ(viewed(), "gamma");
}

TEST_F(ClaudeDesktopTrackerTest, AFastGrowingLogCatchesUpTwoMebibytesPerCall)
{
    append(log("main.log"), focusOn("2026-12-18 12:00:01", "alpha"));
    ASSERT_EQ(viewed(), "alpha");

    append(log("main.log"), filler(window) + filler(window / 2) + focusOn("2026-12-18 12:00:02", "beta"));

    EXPECT_EQ(viewed(), "alpha");
    EXPECT_EQ(viewed(), "beta");
}

TEST_F(ClaudeDesktopTrackerTest, ALineLongerThanACallsStretchIsSkippedAndTheLogFollowedOn)
{
    append(log("main.log"), focusOn("2026-12-18 12:00:01", "alpha"));
    ASSERT_EQ(viewed(), "alpha");

    // No line break for more than a call reads: waiting for one would stop the log for good.
    append(log("main.log"), std::string(window + 10, 'x'));
    EXPECT_EQ(viewed(), "alpha");
    append(log("main.log"), "\n" + focusOn("2026-12-18 12:00:02", "beta"));
    EXPECT_EQ(viewed(), "beta");
}

TEST_F(ClaudeDesktopTrackerTest, AnUnfinishedLastLineWaitsForItsEnd)
{
    const auto line = focusOn("2026-12-18 12:00:01", "alpha");
    append(log("main.log"), line.substr(0, 70));
    EXPECT_EQ(viewed(), "none");

    append(log("main.log"), line.substr(70));
    EXPECT_EQ(viewed(), "alpha");
}

TEST_F(ClaudeDesktopTrackerTest, ACutOrReplacedLogIsReadAfresh)
{
    append(log("main.log"), filler(400) + focusOn("2026-12-18 12:00:01", "alpha"));
    ASSERT_EQ(viewed(), "alpha");

    // Cut in place: shorter than what was read.
    std::ofstream(log("main.log"), std::ios::binary | std::ios::trunc) << focusOn("2026-12-18 12:00:02", "beta");
    EXPECT_EQ(viewed(), "beta");

    // Replaced by another file, longer than the old offset: read from its start, not from the offset.
    std::ofstream(log("next.tmp"), std::ios::binary) << focusOn("2026-12-18 12:00:03", "gamma") << filler(800);
    fs::rename(log("next.tmp"), log("main.log"));
    EXPECT_EQ(viewed(), "gamma");
}

TEST_F(ClaudeDesktopTrackerTest, SeveralWindowsOrAnUnknownSessionGiveNoContext)
{
    append(log("main.log"), focusOn("2026-12-18 12:00:01", "alpha"));
    EXPECT_EQ(viewed(std::nullopt, false), "none");
    // The focus was tracked all the same.
    EXPECT_EQ(viewed(), "alpha");

    fs::remove(home / ".config/Claude/claude-code-sessions" / (desktopIDs.at("alpha") + ".json"));
    EXPECT_EQ(viewed(), "none");
}

TEST_F(ClaudeDesktopTrackerTest, ANewProcessForgetsTheFormerFocus)
{
    append(log("main.log"), focusOn("2026-12-18 12:00:01", "alpha"));
    ASSERT_EQ(viewed(), "alpha");

    const auto context = tracker.update(pid + 1, localTime(12, 5, 0));
    EXPECT_FALSE(context);

    append(log("main.log"), focusOn("2026-12-18 12:05:01", "delta"));
    EXPECT_EQ(tracker.update(pid + 1, localTime(12, 5, 0)).value_or(ViewedContext {}).title, "delta");
}

TEST_F(ClaudeDesktopTrackerTest, APipeUnderALogNameIsSkippedWithoutWaiting)
{
    // Opened for reading in the ordinary way, a pipe without a writer would hold the queue forever.
    ASSERT_EQ(mkfifo(log("main.log").c_str(), 0600), 0);
    append(log("main1.log"), focusOn("2026-12-18 12:00:01", "alpha"));

    EXPECT_EQ(viewed(), "alpha");
}

TEST_F(ClaudeDesktopTrackerTest, NoLogFolderMeansNoContext)
{
    fs::remove_all(logs);
    EXPECT_EQ(viewed(), "none");
}

} // namespace
} // namespace orvane
