/*
 * Drives ClaudeHookState from both ends: write takes one hook payload, a support folder and a
 * time, and keeps one JSON state file per session below Runtime/claude, while read turns such a
 * record into an AgentSession. Each write builds on the file left by the one before, taking over
 * its start time, so the order of calls matters within a test. Most payloads come from recorded
 * fixtures, and the time is passed in, which makes the stored values exact. The last parts cover
 * failures, racing processes and the fields read insists on.
 */
#include "agents/ClaudeHookState.h"

#include "base/FileDescriptor.h"
#include "support/TemporaryFolder.h"
#include "text/JsonError.h"
#include "text/StoreError.h"

#include <gtest/gtest.h>

#include <simdjson.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// The session of the fixtures that went through every tracked event once, with a tool call.
constexpr std::string_view toolSession = "aaaaaaaa-0000-4000-8000-000000000002";
// SHA-256 of toolSession, as sha256sum prints it.
constexpr std::string_view toolSessionFile = "77894ff81fa058489aed39efed3dcde2053fc1b1ef6b31c6213486eadae949ee.json";

// The payload Claude Code sent for this event of this session.
std::string payload(const std::string& event, std::string_view session = toolSession)
{
    std::ifstream lines(std::string(ORVANE_FIXTURES) + "/claude/hooks/" + event + ".jsonl");
    for (std::string line; std::getline(lines, line);) {
        if (nlohmann::json::parse(line).value("session_id", "") == session) {
            return line;
        }
    }
    throw std::runtime_error("no " + event + " payload for " + std::string(session));
}

std::filesystem::path runtimeFolder(const TemporaryFolder& support)
{
    return support / "Runtime" / "claude";
}

nlohmann::json stateOf(const TemporaryFolder& support, std::string_view file = toolSessionFile)
{
    return nlohmann::json::parse(testing::readFile(runtimeFolder(support) / file));
}

mode_t permissionsOf(const std::filesystem::path& file)
{
    // The zero-initialised info makes a failed stat return mode 0, which matches no expected mode.
    struct stat info
    {
    };
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

TEST(ClaudeHookStateTest, RealEventsOfOneSessionDriveItsState)
{
    TemporaryFolder support;
    struct Step
    {
        std::string event;
        bool running;
        std::optional<double> started;
    };
    // The order in which Claude Code sent them; PreToolUse is not tracked and changes nothing.
    const std::vector<Step> steps = {
        {"SessionStart", false, std::nullopt},
        {"UserPromptSubmit", true, 2.0},
        {"PreToolUse", true, 2.0},
        {"PostToolUse", true, 2.0},
        {"Stop", false, 2.0},
        {"SessionEnd", false, 2.0},
    };
    double lastWrite = 0;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        // The steps run at 1, 2, 3 and so on: the prompt at 2 sets started to 2, and PreToolUse at
        // 3 leaves the timestamp at 2 as well.
        const double now = 1.0 + static_cast<double>(index);
        ClaudeHookState::write(payload(step.event), support.path(), now);
        if (step.event != "PreToolUse") {
            lastWrite = now;
        }
        SCOPED_TRACE(step.event);
        const auto state = stateOf(support);
        EXPECT_EQ(state["orvaneHookVersion"], 1);
        EXPECT_EQ(state["sessionId"], toolSession);
        EXPECT_EQ(state["cwd"], "/home/user/projects/alpha");
        EXPECT_EQ(state["timestamp"], lastWrite);
        EXPECT_EQ(state["running"], step.running);
        if (step.started) {
            EXPECT_EQ(state["started"], *step.started);
        } else {
            // state is const, and operator[] on a const json needs an existing key, so absence is
            // checked with contains.
            EXPECT_FALSE(state.contains("started"));
        }
    }
    // A temporary file left behind by one of the writes would raise the count above 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(runtimeFolder(support)), {}), 2)
        << "only the state file and the lock file";
    EXPECT_TRUE(std::filesystem::exists(runtimeFolder(support) / "runtime.lock"));
}

TEST(ClaudeHookStateTest, NextPromptStartsANewRunAndStopFailureKeepsIt)
{
    TemporaryFolder support;
    ClaudeHookState::write(payload("UserPromptSubmit"), support.path(), 10);
    ClaudeHookState::write(payload("Stop"), support.path(), 20);
    ClaudeHookState::write(payload("UserPromptSubmit"), support.path(), 30);
    EXPECT_EQ(stateOf(support)["started"], 30.0);

    // Not among the recorded payloads: Claude Code sends it when a turn ends on an API error.
    const auto failure = nlohmann::json {{"session_id", toolSession}, {"hook_event_name", "StopFailure"}};
    ClaudeHookState::write(failure.dump(), support.path(), 40);
    const auto state = stateOf(support);
    EXPECT_EQ(state["running"], false);
    EXPECT_EQ(state["started"], 30.0);
    EXPECT_EQ(state["timestamp"], 40.0);
    // The earlier state had a folder, so the empty value shows that cwd is taken from the current
    // payload and is not carried over as started is.
    EXPECT_EQ(state["cwd"], "") << "this payload names no folder";
}

// Valid JSON that names no tracked event or no usable session returns quietly, before even the
// Runtime folder is created. Event names are matched with their case: "stop" is not "Stop".
TEST(ClaudeHookStateTest, UntrackedOrIncompleteEventsWriteNothing)
{
    const std::vector<std::string> inputs = {
        payload("Notification", "aaaaaaaa-0000-4000-8000-000000000009"),
        payload("PreCompact", "aaaaaaaa-0000-4000-8000-000000000004"),
        payload("PreToolUse"),
        payload("SubagentStart", "aaaaaaaa-0000-4000-8000-000000000003"),
        payload("SubagentStop", "aaaaaaaa-0000-4000-8000-000000000003"),
        R"({"session_id":"s","hook_event_name":"stop"})",
        R"({"session_id":"s"})",
        R"({"session_id":"","hook_event_name":"Stop"})",
        R"({"session_id":7,"hook_event_name":"Stop"})",
        R"({"hook_event_name":"Stop"})",
        R"({"session_id":"s","hook_event_name":["Stop"]})",
        R"(["Stop"])",
        R"("Stop")",
    };
    for (const auto& input : inputs) {
        TemporaryFolder support;
        EXPECT_NO_THROW(ClaudeHookState::write(input, support.path(), 1)) << input;
        EXPECT_FALSE(std::filesystem::exists(support / "Runtime")) << input;
    }
}

// Text that does not parse is an error, unlike the well-formed but unsuitable values of the
// previous test. The third input holds a complete event, so a parser that stopped after the first
// object would wrongly accept it.
TEST(ClaudeHookStateTest, MalformedInputThrowsTheJsonError)
{
    for (const std::string input : {"", "{", "{\"session_id\":\"s\",\"hook_event_name\":\"Stop\"} trailing"}) {
        TemporaryFolder support;
        EXPECT_THROW(ClaudeHookState::write(input, support.path(), 1), JsonError) << input;
        EXPECT_FALSE(std::filesystem::exists(support / "Runtime")) << input;
    }
}

TEST(ClaudeHookStateTest, InputAboveEightMebibytesIsIgnored)
{
    constexpr std::size_t limit = 8 * 1024 * 1024;
    std::string input = payload("Stop");
    // Padding with spaces brings the payload to exactly 8388608 bytes and keeps it valid JSON.
    input.append(limit - input.size(), ' ');
    {
        TemporaryFolder support;
        ClaudeHookState::write(input, support.path(), 1);
        EXPECT_EQ(stateOf(support)["running"], false);
    }
    {
        TemporaryFolder support;
        ClaudeHookState::write(input + " ", support.path(), 1);
        EXPECT_FALSE(std::filesystem::exists(support / "Runtime"));
    }
}

// The start is kept if it is a finite, non-negative number or text that is such a number
// throughout, hexadecimal included: "0x10" gives 16, while a space on either side rejects it.
// Anything else, even a previous file that is empty or cut off, costs just the start, and the new
// state is still written.
TEST(ClaudeHookStateTest, WhatIsKeptOfThePreviousState)
{
    struct Case
    {
        std::string previous;
        std::optional<double> kept;
    };
    const std::vector<Case> cases = {
        {R"({"started":12.5})", 12.5},
        {R"({"started":"123.5"})", 123.5},
        {R"({"started":"0x10"})", 16.0},
        {R"({"started":0})", 0.0},
        {R"({"started":" 12"})", std::nullopt},
        {R"({"started":"12 "})", std::nullopt},
        {R"({"started":-1})", std::nullopt},
        {R"({"started":"-1"})", std::nullopt},
        {R"({"started":"inf"})", std::nullopt},
        {R"({"started":null})", std::nullopt},
        {R"({"started":{"at":5}})", std::nullopt},
        {R"({"running":true})", std::nullopt},
        {R"([{"started":5}])", std::nullopt},
        {"{\"started\":5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [previous, kept] : cases) {
        TemporaryFolder support;
        support.write(std::filesystem::path("Runtime/claude") / toolSessionFile, previous);
        // PostToolUse marks the session running but sets no start of its own; a prompt would
        // overwrite the previous value with 50 and hide what was kept.
        ClaudeHookState::write(payload("PostToolUse"), support.path(), 50);
        const auto state = stateOf(support);
        EXPECT_EQ(state["running"], true) << previous;
        if (kept) {
            EXPECT_TRUE(state["started"].is_number()) << previous;
            EXPECT_EQ(state["started"], *kept) << previous;
        } else {
            EXPECT_FALSE(state.contains("started")) << previous;
        }
    }
}

TEST(ClaudeHookStateTest, CwdIsTextOrEmpty)
{
    for (const std::string cwd : {R"("cwd":42,)", R"("cwd":null,)", ""}) {
        TemporaryFolder support;
        ClaudeHookState::write("{" + cwd + R"("session_id":"s","hook_event_name":"SessionStart"})", support.path(), 1);
        const auto files = std::filesystem::directory_iterator(runtimeFolder(support));
        for (const auto& entry : files) {
            // The digest of session "s" is not spelled out here, so the state file is found by its
            // extension, which also passes over runtime.lock.
            if (entry.path().extension() == ".json") {
                EXPECT_EQ(nlohmann::json::parse(testing::readFile(entry.path()))["cwd"], "") << cwd;
            }
        }
    }
}

// The writes of two sessions alternate, so a shared file would show in the end: stopping the first
// session must leave the second running.
TEST(ClaudeHookStateTest, OneFilePerSessionNamedByItsDigest)
{
    TemporaryFolder support;
    ClaudeHookState::write(payload("UserPromptSubmit"), support.path(), 1);
    ClaudeHookState::write(payload("UserPromptSubmit", "aaaaaaaa-0000-4000-8000-000000000009"), support.path(), 2);
    ClaudeHookState::write(payload("Stop"), support.path(), 3);

    EXPECT_EQ(stateOf(support)["running"], false);
    // SHA-256 of the other session id.
    const auto other = stateOf(support, "774cfbb357ad6e3f337ec45f5025e6eca0280dffb926301cdb226de289a65218.json");
    EXPECT_EQ(other["sessionId"], "aaaaaaaa-0000-4000-8000-000000000009");
    EXPECT_EQ(other["running"], true);
    EXPECT_EQ(other["cwd"], "/home/user/projects/beta_two.v2");
}

TEST(ClaudeHookStateTest, FilesAreOwnerOnlyWhateverTheUmask)
{
    // Mask 0 removes nothing, so the code itself has to ask for 0600. Mask 0277 would reduce a
    // file created with 0600 to 0400, so the mode must also be set explicitly, past the umask.
    for (const mode_t mask : {mode_t(0), mode_t(0277)}) {
        TemporaryFolder support;
        const mode_t previous = umask(mask);
        ClaudeHookState::write(payload("UserPromptSubmit"), support.path(), 1);
        ClaudeHookState::write(payload("Stop"), support.path(), 2);
        umask(previous);
        EXPECT_EQ(permissionsOf(runtimeFolder(support) / toolSessionFile), 0600u) << mask;
    }
    TemporaryFolder support;
    const mode_t previous = umask(0);
    ClaudeHookState::write(payload("Stop"), support.path(), 1);
    umask(previous);
    EXPECT_EQ(permissionsOf(runtimeFolder(support) / "runtime.lock"), 0600u);
}

TEST(ClaudeHookStateTest, FailuresOnTheWayAreThrown)
{
    {
        TemporaryFolder support;
        // A folder in the lock file's place makes opening it fail even for root, whom permission
        // bits would not stop.
        std::filesystem::create_directories(runtimeFolder(support) / "runtime.lock");
        try {
            ClaudeHookState::write(payload("Stop"), support.path(), 1);
            FAIL() << "a lock file that cannot be opened must be reported";
        } catch (const StoreError& error) {
            EXPECT_STREQ(error.what(), "运行状态无法保存");
        }
        EXPECT_FALSE(std::filesystem::exists(runtimeFolder(support) / toolSessionFile));
    }
    {
        TemporaryFolder support;
        support.write("Runtime", "a file where the folder belongs");
        EXPECT_THROW(ClaudeHookState::write(payload("Stop"), support.path(), 1), std::filesystem::filesystem_error);
    }
    {
        // The state file's place is taken by a folder: the rename fails, and the lock is released
        // before the error leaves, so the next writer is not blocked.
        TemporaryFolder support;
        std::filesystem::create_directories(runtimeFolder(support) / toolSessionFile / "inside");
        EXPECT_THROW(ClaudeHookState::write(payload("Stop"), support.path(), 1), std::system_error);
        std::filesystem::remove_all(runtimeFolder(support) / toolSessionFile);
        ClaudeHookState::write(payload("Stop"), support.path(), 2);
        EXPECT_EQ(stateOf(support)["timestamp"], 2.0);
    }
}

// Claude Code starts one hook process per event, so events of one session race. Every round, one
// of the writers starts a run while the others report tool use; a writer that read the state
// before that start and wrote after it would put back the previous round's start.
TEST(ClaudeHookStateTest, ConcurrentProcessesLoseNoStartAndNeverShowAPartialFile)
{
    TemporaryFolder support;
    const auto stateFile = runtimeFolder(support) / toolSessionFile;
    const std::string prompt = payload("UserPromptSubmit");
    const std::string tool = payload("PostToolUse");
    constexpr int writers = 50;
    // The starter is forked in the middle, so tool events are likely to come both before and after
    // it.
    constexpr int starter = writers / 2;
    std::size_t wholeReads = 0;
    for (int round = 1; round <= 4; ++round) {
        // Times of different rounds do not overlap: round 1 uses 1000 to 1050 and its start is
        // 1000 + 1 + 25 = 1026, while round 2 expects 2026.
        const double base = 1000.0 * round;
        // This write also makes sure the state file exists before the parent starts reading it.
        ClaudeHookState::write(payload("Stop"), support.path(), base);

        // The pipe serves as a gate: nobody writes to it, and a read returns only once every copy
        // of the write end is closed.
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        FileDescriptor gateRead(ends[0]);
        FileDescriptor gateWrite(ends[1]);
        std::set<pid_t> children;
        for (int writer = 0; writer < writers; ++writer) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The child inherited a copy of the write end; if it kept that open, its own read
                // would never return.
                gateWrite.reset();
                char ignored;
                // Every writer waits here until the parent closes the gate, so they start together.
                [[maybe_unused]] const auto opened = read(gateRead.get(), &ignored, 1);
                int status = 0;
                try {
                    ClaudeHookState::write(writer == starter ? prompt : tool, support.path(), base + 1 + writer);
                } catch (...) {
                    status = 1;
                }
                // _exit skips destructors and exit handlers, so a child neither cleans up objects
                // that belong to the parent nor goes on with the test.
                _exit(status);
            }
            children.insert(child);
        }
        gateRead.reset();
        gateWrite.reset();

        while (!children.empty()) {
            const std::string content = testing::readFile(stateFile);
            // With exceptions turned off, text that does not parse gives a discarded value, which
            // is not an object.
            const auto state = nlohmann::json::parse(content, nullptr, false);
            ASSERT_TRUE(state.is_object()) << "partial state file: " << content;
            ASSERT_EQ(state["orvaneHookVersion"], 1);
            ASSERT_EQ(state["sessionId"], toolSession);
            ++wholeReads;
            int status = 0;
            // WNOHANG returns 0 while no child has finished, so the parent goes on reading during
            // the race. Each pass collects at most one child, so a full round makes at least 50
            // reads.
            if (const pid_t done = waitpid(-1, &status, WNOHANG); done > 0) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
                children.erase(done);
            }
        }
        const auto state = stateOf(support);
        // Every tool event either came before the start and was overwritten, or came after it and
        // kept it. The last timestamp depends on who wrote last, so it is not checked.
        EXPECT_EQ(state["started"], base + 1 + starter) << "round " << round;
        EXPECT_EQ(state["running"], true);
    }
    EXPECT_GT(wholeReads, 0u);
}

TEST(ClaudeHookStateTest, ReadNeedsVersionSessionTimeAndRunning)
{
    simdjson::dom::parser parser;
    const auto read = [&](const std::string& json) { return ClaudeHookState::read(parser.parse(json).value()); };

    // The record has no title, so the session id takes its place, and a start given as text
    // becomes a number.
    const auto session = read(
        R"({"orvaneHookVersion":1,"sessionId":"s1","timestamp":1700000000500,"running":true,"started":"12.5","cwd":"/a"})");
    ASSERT_TRUE(session);
    // No millisecond rule for our own files.
    EXPECT_EQ(*session, (AgentSession {AgentSource::claude, "s1", "/a", "s1", 1700000000500, true, 12.5}));

    const auto plain
        = read(R"({"orvaneHookVersion":1,"sessionId":"s1","timestamp":"17","running":false,"started":null})");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (AgentSession {AgentSource::claude, "s1", "", "s1", 17, false, std::nullopt}));

    // Types are checked strictly here: 1.0 and "1" are not version 1, and 1 is not a boolean. Text
    // is accepted as a timestamp only if it is a number, so a date is refused.
    for (const char* json : {
             R"({"orvaneHookVersion":2,"sessionId":"s1","timestamp":1,"running":true})",
             R"({"orvaneHookVersion":1.0,"sessionId":"s1","timestamp":1,"running":true})",
             R"({"orvaneHookVersion":"1","sessionId":"s1","timestamp":1,"running":true})",
             R"({"orvaneHookVersion":1,"sessionId":"s1","timestamp":1})",
             R"({"orvaneHookVersion":1,"sessionId":"s1","timestamp":1,"running":1})",
             R"({"orvaneHookVersion":1,"sessionId":"s1","timestamp":"2025-05-01T10:20:30Z","running":true})",
             R"({"orvaneHookVersion":1,"timestamp":1,"running":true})",
             R"([1])",
         }) {
        EXPECT_FALSE(read(json)) << json;
    }
}

} // namespace
} // namespace orvane
