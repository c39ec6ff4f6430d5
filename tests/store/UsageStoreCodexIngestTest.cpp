#include "store/FileCursor.h"
#include "store/UsageStore.h"
#include "support/CodexLogLines.h"
#include "support/TemporaryFolder.h"
#include "support/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvane {
namespace {

using testing::TemporaryFolder;

using testing::at;
using testing::base;
using testing::event;
using testing::item;
using testing::sessionMeta;
using testing::started;
using testing::tokenCount;
using testing::turnContext;

struct Row
{
    std::string key;
    double ts = 0;
    TokenUsage usage;
    std::optional<double> speed;
    std::int64_t reset = 0;
    std::string session;
};

std::vector<Row> usageRows(UsageStore& store)
{
    std::vector<Row> rows;
    store.rows("SELECT event_key,ts,input,cached,output,reasoning,speed,reset,session FROM usage ORDER BY ts,event_key",
               {}, [&](const SqliteStatement& statement) {
                   Row row;
                   row.key = statement.text(0);
                   row.ts = statement.real(1);
                   row.usage = {statement.integer(2), statement.integer(3), statement.integer(4), statement.integer(5)};
                   if (!statement.isNull(6)) {
                       row.speed = statement.real(6);
                   }
                   row.reset = statement.integer(7);
                   row.session = statement.text(8);
                   rows.push_back(row);
               });
    return rows;
}

std::int64_t count(UsageStore& store, const std::string& sql)
{
    std::int64_t value = -1;
    store.rows(sql, {}, [&](const SqliteStatement& statement) { value = statement.integer(0); });
    return value;
}

std::optional<double> real(UsageStore& store, const std::string& sql)
{
    std::optional<double> value;
    store.rows(sql, {}, [&](const SqliteStatement& statement) {
        if (!statement.isNull(0)) {
            value = statement.real(0);
        }
    });
    return value;
}

FileCursor storedCursor(UsageStore& store, const std::filesystem::path& file)
{
    std::string state;
    store.rows("SELECT state FROM files WHERE path=?", {file.string()},
               [&](const SqliteStatement& statement) { state = statement.text(0); });
    return FileCursor::decoded(state);
}

void append(const std::filesystem::path& file, std::string_view text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::app);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A Codex home in a temporary folder, with the cache beside it.
class CodexIngestTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    std::filesystem::path home = folder / "codex";
    std::filesystem::path database = folder / "cache.sqlite";
    std::unique_ptr<UsageStore> store = std::make_unique<UsageStore>(home, database);

    std::filesystem::path log(const std::string& name, const std::string& text)
    {
        return folder.write(std::filesystem::path("codex/sessions/2025/01/31") / name, text);
    }

    void reopen() { store = std::make_unique<UsageStore>(home, database); }

    std::vector<Row> synchronized()
    {
        store->synchronize();
        return usageRows(*store);
    }
};

TEST_F(CodexIngestTest, RealLogsGiveTheUsageTheServerServed)
{
    for (const std::string version : {"0.177.3", "0.120.0"}) {
        SCOPED_TRACE(version);
        TemporaryFolder codex;
        const auto fixtures = std::filesystem::path(ORVANE_FIXTURES) / "codex" / version;
        const auto expected = nlohmann::json::parse(testing::readFile(fixtures / "expected_usage.json"));
        for (const auto& [session, usage] : expected.items()) {
            const auto name = usage["rollout"].get<std::string>();
            // Folders are named in local time, like Codex names them; the lines carry UTC.
            std::filesystem::create_directories(codex / "sessions/2026/12/18");
            std::filesystem::copy_file(fixtures / name, codex / "sessions/2026/12/18" / name);
        }
        UsageStore cache(codex.path(), codex / "cache.sqlite");
        cache.synchronize();
        EXPECT_EQ(cache.fileCount, 2u);
        EXPECT_TRUE(cache.warnings.empty());

        for (const auto& [session, usage] : expected.items()) {
            SCOPED_TRACE(session);
            std::int64_t requests = 0;
            TokenUsage sum;
            cache.rows(
                "SELECT count(*),sum(input),sum(cached),sum(output),sum(reasoning) FROM usage WHERE session=?",
                {session}, [&](const SqliteStatement& statement) {
                    requests = statement.integer(0);
                    sum = {statement.integer(1), statement.integer(2), statement.integer(3), statement.integer(4)};
                });
            EXPECT_EQ(requests, usage["requests"].get<std::int64_t>());
            EXPECT_EQ(sum,
                      (TokenUsage {usage["input_tokens"], usage["cached_input_tokens"], usage["output_tokens"],
                                   usage["reasoning_output_tokens"]}));
            EXPECT_EQ(count(cache, "SELECT count(*) FROM thread_usage WHERE session='" + session + "'"), requests);
            EXPECT_EQ(count(cache,
                            "SELECT count(*) FROM sessions WHERE id='" + session
                                + "' AND project='/home/user/src/app' AND model='mock-model' AND running=0"),
                      1);
        }
        EXPECT_EQ(count(cache, "SELECT sum(reset) FROM usage"), 0);

        // A second pass finds nothing new, and neither does reading everything again from the start.
        const auto first = usageRows(cache);
        cache.synchronize();
        cache.execute("DELETE FROM files");
        UsageStore again(codex.path(), codex / "cache.sqlite");
        again.synchronize();
        EXPECT_EQ(usageRows(again).size(), first.size());
    }
}

TEST_F(CodexIngestTest, LineTimesAreUtcAndTheEventKeyNamesTheTotals)
{
    log("a.jsonl",
        R"({"timestamp":"2026-12-18T22:53:54.815Z","type":"event_msg","payload":{"type":"task_started","turn_id":"U"}})"
        "\n"
        R"({"timestamp":"2026-12-18T22:53:54.815Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":1200,"cached_input_tokens":800,"output_tokens":300,"reasoning_output_tokens":40},"last_token_usage":{"input_tokens":1200,"cached_input_tokens":800,"output_tokens":300,"reasoning_output_tokens":40}}}})"
        "\n");
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, "2026-12-18T22:53:54.815Z|U|1200|300|800|40");
    EXPECT_DOUBLE_EQ(rows[0].ts, 1797634434.815);
}

TEST_F(CodexIngestTest, CountsBecomeDeltasAndAResetTakesTheLastUsage)
{
    log("a.jsonl",
        sessionMeta("s") + turnContext("t") + tokenCount(1, {1000, 600, 100, 10}, {400, 300, 40, 4})
            + tokenCount(2, {1500, 900, 150, 10}, {500, 300, 50, 0})
            // The same totals again, as Codex 0.120 writes them: no row.
            + tokenCount(3, {1500, 900, 150, 10}, {500, 300, 50, 0})
            + event(3.5, "token_count", R"(,"info":null)")
            // The counters went back: a new process.
            + tokenCount(4, {200, 100, 20, 5}, {200, 100, 20, 5}) + tokenCount(5, {260, 90, 30, 5}, {60, 0, 10, 0}));
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].usage, (TokenUsage {400, 300, 40, 4})); // no previous total: the count's own usage
    EXPECT_EQ(rows[1].usage, (TokenUsage {500, 300, 50, 0}));
    EXPECT_EQ(rows[2].usage, (TokenUsage {200, 100, 20, 5}));
    EXPECT_EQ(rows[3].usage, (TokenUsage {60, 0, 10, 0})); // cached went back: clamped to 0
    EXPECT_EQ((std::vector<std::int64_t> {rows[0].reset, rows[1].reset, rows[2].reset, rows[3].reset}),
              (std::vector<std::int64_t> {0, 0, 1, 0}));
    for (const auto& row : rows) {
        EXPECT_EQ(row.session, "s");
    }
    EXPECT_EQ(count(*store, "SELECT count(*) FROM usage WHERE project='/work/app' AND model='gpt-5'"), 4);
}

TEST_F(CodexIngestTest, SpeedIsOutputOverTheGenerationSegment)
{
    const struct
    {
        const char* name;
        std::string lines;
        std::optional<double> speed;
    } cases[] = {
        {"under 0.15 s", started(0, "t") + item(0.149, "reasoning") + tokenCount(0.2, {100, 0, 30, 0}, {100, 0, 30, 0}),
         std::nullopt},
        {"exactly 0.15 s",
         started(0.1, "t") + item(0.25, "function_call") + tokenCount(0.3, {100, 0, 30, 0}, {100, 0, 30, 0}), 200.0},
        // As doubles these two times are 0.1499999 s apart.
        {"exactly 0.15 s, rounded down",
         started(0.002, "t") + item(0.152, "reasoning") + tokenCount(0.3, {100, 0, 30, 0}, {100, 0, 30, 0}), 200.0},
        {"assistant message ends it",
         started(0, "t") + item(1, "message", R"(,"role":"assistant")") + item(2, "message", R"(,"role":"user")")
             + tokenCount(3, {100, 0, 50, 0}, {100, 0, 50, 0}),
         50.0},
        {"no output item", started(0, "t") + tokenCount(3, {100, 0, 50, 0}, {100, 0, 50, 0}), std::nullopt},
        {"no output tokens", started(0, "t") + item(1, "reasoning") + tokenCount(3, {100, 0, 0, 0}, {100, 0, 0, 0}),
         std::nullopt},
        {"tool result before the first output moves the start",
         started(0, "t") + item(1, "custom_tool_call_output") + item(2, "function_call_output")
             + item(2.5, "custom_tool_call") + item(3, "function_call_output")
             + tokenCount(4, {100, 0, 25, 0}, {100, 0, 25, 0}),
         50.0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        TemporaryFolder codex;
        codex.write("sessions/a.jsonl", sessionMeta("s") + item.lines);
        UsageStore cache(codex.path(), codex / "cache.sqlite");
        cache.synchronize();
        const auto rows = usageRows(cache);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].speed.has_value(), item.speed.has_value());
        if (item.speed) {
            EXPECT_NEAR(*rows[0].speed, *item.speed, 1e-3);
        }
    }
}

TEST_F(CodexIngestTest, ARepeatedCountKeepsTheSegmentOpen)
{
    log("a.jsonl",
        sessionMeta("s") + started(0, "t") + item(1, "reasoning") + tokenCount(1.5, {100, 0, 50, 0}, {100, 0, 50, 0})
            + item(2, "reasoning") + tokenCount(2.5, {100, 0, 50, 0}, {100, 0, 50, 0}) + item(3.5, "reasoning")
            + tokenCount(4, {200, 0, 110, 0}, {100, 0, 60, 0}));
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(*rows[0].speed, 50.0, 1e-6);
    // Timed from the row-writing count at 1.5 s to the latest output at 3.5 s.
    EXPECT_NEAR(*rows[1].speed, 30.0, 1e-6);
}

TEST_F(CodexIngestTest, SessionRowFollowsTheTurnsAndKeepsTheSpeedToShow)
{
    const auto file = log("a.jsonl",
                          sessionMeta("s") + turnContext("t1") + started(0, "t1") + item(1, "reasoning")
                              + tokenCount(2, {100, 0, 40, 0}, {100, 0, 40, 0}) + event(3, "task_complete"));
    store->synchronize();
    const auto sessionValue
        = [&](const std::string& column) { return real(*store, "SELECT " + column + " FROM sessions WHERE id='s'"); };
    EXPECT_EQ(sessionValue("running"), 0);
    EXPECT_EQ(sessionValue("updated"), base + 3);
    EXPECT_EQ(sessionValue("history_speed"), 40);
    EXPECT_EQ(sessionValue("history_speed_at"), base + 2);

    // A running turn measures a speed, but the one to show stays the finished turn's until it ends.
    append(file, started(10, "t2") + item(11, "reasoning") + tokenCount(12, {200, 0, 60, 0}, {100, 0, 20, 0}));
    store->synchronize();
    EXPECT_EQ(sessionValue("running"), 1);
    EXPECT_EQ(sessionValue("turn_start"), base + 10);
    EXPECT_EQ(sessionValue("last_speed"), 20);
    EXPECT_EQ(sessionValue("history_speed"), 40);

    // That turn never ends; the next one is aborted before it measured anything, so the speed
    // measured before it started is not taken as its own.
    append(file, started(20, "t3") + event(21, "turn_aborted"));
    store->synchronize();
    EXPECT_EQ(sessionValue("running"), 0);
    EXPECT_EQ(sessionValue("history_speed"), 40);
    EXPECT_EQ(sessionValue("last_speed"), 20);
    const auto cursor = storedCursor(*store, file);
    EXPECT_FALSE(cursor.generationStart.has_value());
    EXPECT_EQ(cursor.turn, "t3");
}

TEST_F(CodexIngestTest, AnOlderLogOfTheSameSessionDoesNotOverwriteItsRow)
{
    log("b.jsonl", sessionMeta("s") + started(50, "late"));
    log("c.jsonl", sessionMeta("s") + started(0, "early") + event(1, "task_complete"));
    store->synchronize();
    EXPECT_EQ(real(*store, "SELECT updated FROM sessions WHERE id='s'"), base + 50);
    EXPECT_EQ(real(*store, "SELECT running FROM sessions WHERE id='s'"), 1);
}

// Many logs are read on several threads, yet stored one by one in the order of their paths: of
// logs of one session with the same last activity, the last one's folder stays.
TEST_F(CodexIngestTest, ManyLogsAreStoredInTheOrderOfTheirPaths)
{
    constexpr int logs = 40;
    for (int index = 0; index < logs; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "rollout-%02d.jsonl", index);
        log(name,
            sessionMeta("shared", "/work/app-" + std::to_string(index)) + started(1, "t")
                + tokenCount(2, {100 + index, 0, 10, 0}, {100 + index, 0, 10, 0}));
    }
    const auto rows = synchronized();
    EXPECT_TRUE(store->warnings.empty());
    EXPECT_EQ(store->fileCount, std::size_t(logs));
    EXPECT_EQ(rows.size(), std::size_t(logs));
    EXPECT_EQ(count(*store, "SELECT count(*) FROM files"), logs);
    EXPECT_EQ(count(*store, "SELECT count(*) FROM thread_usage WHERE session='shared'"), logs);
    std::string project;
    store->rows("SELECT project FROM sessions WHERE id='shared'", {},
                [&](const SqliteStatement& statement) { project = statement.text(0); });
    EXPECT_EQ(project, "/work/app-" + std::to_string(logs - 1));
}

TEST_F(CodexIngestTest, AnUnfinishedLastLineWaitsForItsLineFeed)
{
    const std::string complete = sessionMeta("s") + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0});
    const std::string last = tokenCount(2, {300, 0, 30, 0}, {200, 0, 20, 0});
    const auto file = log("a.jsonl", complete + last.substr(0, last.size() - 1));
    EXPECT_EQ(synchronized().size(), 1u);
    EXPECT_EQ(storedCursor(*store, file).offset, complete.size());

    append(file, "\n");
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].usage, (TokenUsage {200, 0, 20, 0}));
    EXPECT_EQ(storedCursor(*store, file).offset, complete.size() + last.size());
}

TEST_F(CodexIngestTest, AppendedLinesAreReadFromTheStoredCursor)
{
    const std::string first = sessionMeta("s") + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0});
    const auto file = log("a.jsonl", first);
    store->synchronize();

    // Rewrite what was read (same length, other totals): only the appended part may be looked at.
    std::string rewritten = first;
    rewritten.replace(rewritten.find(R"("input_tokens":100,)"), 19, R"("input_tokens":900,)");
    reopen();
    log("a.jsonl",
        rewritten + tokenCount(2, {150, 0, 15, 0}, {1, 1, 1, 1}) + tokenCount(3, {170, 0, 17, 0}, {1, 1, 1, 1}));
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].usage.input, 100);
    EXPECT_EQ(rows[1].usage, (TokenUsage {50, 0, 5, 0}));
    EXPECT_EQ(rows[2].usage, (TokenUsage {20, 0, 2, 0}));
}

TEST_F(CodexIngestTest, AShorterOrDifferentFileIsReadFromTheStart)
{
    const auto file = log("a.jsonl",
                          sessionMeta("s") + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0})
                              + tokenCount(2, {200, 0, 20, 0}, {100, 0, 10, 0}));
    EXPECT_EQ(synchronized().size(), 2u);

    // Truncated in place: same file, fewer bytes.
    log("a.jsonl", sessionMeta("s") + tokenCount(7, {50, 0, 5, 0}, {50, 0, 5, 0}));
    auto rows = synchronized();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].usage.input, 50);

    // Another file moved onto the path, longer than what was read: its identity tells it apart.
    const auto replacement
        = folder.write("replacement.jsonl",
                       sessionMeta("s") + tokenCount(8, {60, 0, 6, 0}, {60, 0, 6, 0}) + std::string(4000, ' ') + "\n");
    std::filesystem::rename(replacement, file);
    rows = synchronized();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].usage.input, 60);
}

TEST_F(CodexIngestTest, LongLinesAreClassifiedFromTheirHead)
{
    const std::string padding(100'000, 'x');
    log("a.jsonl",
        sessionMeta("s")
            + started(0, "t")
            // Too long to parse: the head gives type, time, item type and role, written with ": ".
            + R"({"timestamp": ")" + at(1)
            + R"(", "type": "response_item", "payload": {"type": "message", "role": "assistant", "content": ")"
            + padding
            + "\"}}\n"
            // A long token count is parsed in full whatever its size.
            + tokenCount(2, {100, 0, 50, 0}, {100, 0, 50, 0}, R"(,"pad":")" + padding + "\"")
            // A long event of another kind is not, even when it mentions a count further on.
            + event(9, "agent_message", R"(,"pad":")" + padding + R"(","also":"token_count")"));
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(*rows[0].speed, 50.0, 1e-6);
    EXPECT_EQ(real(*store, "SELECT updated FROM sessions WHERE id='s'"), base + 2);
}

TEST_F(CodexIngestTest, LinesOverOneMebibyteAreDroppedWhole)
{
    const std::string huge(UsageStore::codexLineLimit + 1, 'x');
    const std::string lines = sessionMeta("s")
        + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0}, R"(,"pad":")" + huge + "\"")
        + tokenCount(2, {300, 0, 30, 0}, {100, 0, 10, 0});
    const auto file = log("a.jsonl", lines);
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 1u);
    // The dropped count left no previous total, so the next count stands on its own usage.
    EXPECT_EQ(rows[0].usage.input, 100);
    EXPECT_EQ(rows[0].ts, base + 2);
    EXPECT_EQ(storedCursor(*store, file).offset, lines.size());
}

TEST_F(CodexIngestTest, AnOverlongUnfinishedLineIsPassedOverOnce)
{
    const std::string complete = sessionMeta("s") + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0});
    const std::string huge(UsageStore::codexLineLimit + 1, 'x');
    const auto file = log("a.jsonl", complete + huge);
    EXPECT_EQ(synchronized().size(), 1u);
    // The cursor stands inside the line, where the skipping goes on.
    EXPECT_EQ(storedCursor(*store, file).offset, complete.size() + huge.size());

    // Bytes passed over are not looked at again: a count written into them in place stays unread,
    // also by a store opened anew on the same cache.
    const std::string planted = "\n" + tokenCount(5, {900, 0, 90, 0}, {800, 0, 80, 0});
    {
        std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
        stream.seekp(static_cast<std::streamoff>(complete.size() + 10));
        stream.write(planted.data(), static_cast<std::streamsize>(planted.size()));
    }
    reopen();
    append(file, "yyy");
    EXPECT_EQ(synchronized().size(), 1u);
    EXPECT_EQ(storedCursor(*store, file).offset, complete.size() + huge.size() + 3);

    // Once the line ends, reading goes on after it, counting from the count before the long line.
    append(file, "\n" + tokenCount(6, {300, 0, 30, 0}, {200, 0, 20, 0}));
    const auto rows = synchronized();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].usage, (TokenUsage {200, 0, 20, 0}));
    EXPECT_EQ(storedCursor(*store, file).offset, std::filesystem::file_size(file));
}

// A session_meta line the parser refuses for one bad text still names its session and folder; a
// line that is no JSON object for any other reason is ignored, as every unparsable line is.
TEST_F(CodexIngestTest, BadTextInASessionLineKeepsTheSessionAndABrokenLineIsIgnored)
{
    const auto meta = [](const std::string& cwd) {
        const std::string line = sessionMeta("s", cwd);
        return line.substr(0, line.size() - 1);
    };
    const auto cut = [](const std::string& line, std::size_t bytes) { return line.substr(0, line.size() - bytes); };
    const std::string ignored = "未归属目录|";
    struct Case
    {
        const char* what;
        std::string line; // without its line feed
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"invalid UTF-8", meta("/work/caf\xE9"), "/work/caf\uFFFD|s"},
        {"a lone surrogate escape", meta("/work/\\ud800x"), "/work/\uFFFDx|s"},
        {"a surrogate pair beside an escaped quote", meta("/w/\\ud83d\\ude00\\\"q\\\""), "/w/\U0001F600\"q\"|s"},
        {"an unknown escape", meta("/w/\\q"), "/w/\uFFFD|s"},
        {"a stray byte after the object", meta("/work/app") + "x", ignored},
        {"a line cut short", cut(meta("/work/app"), 2), ignored},
        {"invalid UTF-8 in a line cut short", cut(meta("/work/caf\xE9"), 1), ignored},
        {"invalid UTF-8 and a stray byte", meta("/work/caf\xE9") + "}", ignored},
        {"an array", "[" + meta("/work/app") + "]", ignored},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        TemporaryFolder other;
        UsageStore cache(other / "codex", other / "cache.sqlite");
        other.write("codex/sessions/a.jsonl", item.line + "\n" + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0}));
        cache.synchronize();
        EXPECT_EQ(cache.warnings, std::vector<std::string> {});
        std::string stored;
        cache.rows("SELECT project||'|'||session FROM usage", {},
                   [&](const SqliteStatement& statement) { stored = statement.text(0); });
        EXPECT_EQ(stored, item.stored);
        EXPECT_EQ(count(cache, "SELECT COUNT(*) FROM sessions WHERE id='s'"), item.stored == ignored ? 0 : 1);
    }
}

// The file count and the warnings of a pass over the home in a child that file modes hold back,
// with a cache of its own.
std::string unprivilegedPass(const TemporaryFolder& folder, const std::filesystem::path& home)
{
    return testing::runUnprivileged(folder.path(), [&] {
        UsageStore cache(home, folder / "unprivileged.sqlite");
        cache.synchronize();
        std::string result = std::to_string(cache.fileCount) + " files, "
            + std::to_string(count(cache, "SELECT COUNT(*) FROM usage")) + " rows";
        for (const auto& warning : cache.warnings) {
            result += "\n" + warning;
        }
        return result;
    });
}

// A folder that is there but cannot be listed is said so: its logs may well be inside.
TEST_F(CodexIngestTest, AFolderThatCannotBeListedIsNoEmptyHome)
{
    std::filesystem::create_directories(home);
    std::filesystem::create_directory_symlink("sessions", home / "sessions"); // a loop, for every user
    store->synchronize();
    ASSERT_EQ(store->warnings.size(), 1u);
    EXPECT_EQ(store->warnings[0], (home / "sessions").string() + "：Too many levels of symbolic links");

    std::filesystem::remove(home / "sessions");
    log("a.jsonl", sessionMeta("s"));
    std::filesystem::permissions(home / "sessions", std::filesystem::perms::none);
    const std::string pass = unprivilegedPass(folder, home);
    std::filesystem::permissions(home / "sessions", std::filesystem::perms::owner_all);
    EXPECT_EQ(pass, "0 files, 0 rows\n" + (home / "sessions").string() + "：Permission denied");
}

// Whatever the walk meets and cannot use gives the warning an unreadable log gives: a folder below
// the root that it cannot list, a log it may not open, a pipe or a link to nowhere under a log's
// name. Those under a log's name count as logs, the folder does not, and the rest is read.
TEST_F(CodexIngestTest, WhatCannotBeReadIsSaidSoAndTheRestIsRead)
{
    const std::string lines = sessionMeta("s") + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0});
    log("a.jsonl", lines);
    const auto closed = home / "sessions/2025/01/17";
    folder.write("codex/sessions/2025/01/17/inside.jsonl", lines);
    const auto unreadable = folder.write("codex/sessions/2025/02/01/unreadable.jsonl", lines);
    const auto day = unreadable.parent_path();
    ASSERT_EQ(mkfifo((day / "pipe.jsonl").c_str(), 0644), 0);
    std::filesystem::create_symlink(folder / "nowhere", day / "dangling.jsonl");
    std::filesystem::permissions(closed, std::filesystem::perms::none);
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const std::string pass = unprivilegedPass(folder, home);
    std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
    EXPECT_EQ(pass,
              "4 files, 1 rows\n" + closed.string()
                  + "：Permission denied\n"
                    "dangling.jsonl：No such file or directory\n"
                    "pipe.jsonl：Invalid argument\n"
                    "unreadable.jsonl：Permission denied");
}

TEST_F(CodexIngestTest, FindsLogsInBothFoldersSkippingHiddenOnes)
{
    EXPECT_TRUE(synchronized().empty());
    EXPECT_EQ(store->fileCount, 0u);
    EXPECT_EQ(store->warnings, std::vector<std::string> {"没有找到 Codex 本地会话记录"});

    const std::string lines = tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0});
    folder.write("codex/sessions/2025/01/31/a.jsonl", sessionMeta("a") + lines);
    folder.write("codex/archived_sessions/b.jsonl", sessionMeta("b") + lines);
    folder.write("codex/sessions/.hidden/c.jsonl", sessionMeta("c") + lines);
    folder.write("codex/sessions/.d.jsonl", sessionMeta("d") + lines);
    folder.write("codex/sessions/e.json", sessionMeta("e") + lines);
    folder.write("codex/sessions/f.jsonl.bak", sessionMeta("f") + lines);
    // A link to nowhere counts as a log that cannot be read, and the search goes on past it.
    for (const char* name : {"0.jsonl", "m.jsonl", "z.jsonl"}) {
        std::filesystem::create_symlink(folder / "nowhere", folder / "codex/sessions" / name);
    }
    store->synchronize();
    EXPECT_EQ(store->fileCount, 5u);
    EXPECT_EQ(store->warnings,
              (std::vector<std::string> {"0.jsonl：No such file or directory", "m.jsonl：No such file or directory",
                                         "z.jsonl：No such file or directory"}));
    // Both files hold the same line: it is stored once, under the first file by path, and linked to both.
    EXPECT_EQ(count(*store, "SELECT count(*) FROM usage WHERE session='b'"), 1);
    EXPECT_EQ(count(*store, "SELECT count(*) FROM usage"), 1);
    EXPECT_EQ(count(*store, "SELECT count(*) FROM thread_usage"), 2);
}

TEST_F(CodexIngestTest, ACursorFromBeforeThreadLinksReadsTheFileAgain)
{
    const auto file = log("a.jsonl", sessionMeta("s") + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0}));
    store->synchronize();
    auto cursor = storedCursor(*store, file);
    cursor.threadUsageIndexed.reset();
    store->execute("UPDATE files SET state=?", {cursor.encoded()});
    store->execute("DELETE FROM thread_usage");
    reopen();
    EXPECT_EQ(synchronized().size(), 1u);
    EXPECT_EQ(count(*store, "SELECT count(*) FROM thread_usage WHERE session='s'"), 1);
}

TEST_F(CodexIngestTest, AFailingFileIsRolledBackAndTheNextOneStillRead)
{
    const auto bad = log("a.jsonl", sessionMeta("bad") + tokenCount(1, {100, 0, 10, 0}, {100, 0, 10, 0}));
    log("b.jsonl", sessionMeta("good") + tokenCount(1.1, {100, 0, 10, 0}, {100, 0, 10, 0}));
    store->synchronize();
    const auto before = storedCursor(*store, bad);

    store->execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON usage WHEN NEW.input=777 BEGIN SELECT RAISE(ABORT,'refused'); END");
    append(bad,
           started(2, "t") + tokenCount(3, {200, 0, 20, 0}, {1, 1, 1, 1})
               + tokenCount(4, {977, 0, 30, 0}, {1, 1, 1, 1}));
    log("b.jsonl",
        sessionMeta("good") + tokenCount(1.1, {100, 0, 10, 0}, {100, 0, 10, 0})
            + tokenCount(2, {150, 0, 15, 0}, {50, 0, 5, 0}));
    store->synchronize();
    EXPECT_EQ(store->warnings, std::vector<std::string> {"a.jsonl：refused"});
    EXPECT_EQ(count(*store, "SELECT count(*) FROM usage WHERE session='good'"), 2);
    // Nothing of the failed pass stays: not the row written before the failure, nor the session's turn.
    EXPECT_EQ(count(*store, "SELECT count(*) FROM usage WHERE session='bad'"), 1);
    EXPECT_EQ(count(*store, "SELECT count(*) FROM thread_usage WHERE session='bad'"), 1);
    EXPECT_EQ(real(*store, "SELECT running FROM sessions WHERE id='bad'"), 0);
    EXPECT_EQ(storedCursor(*store, bad), before);

    // Read again from where it stood, with the totals it had.
    store->execute("DROP TRIGGER refuse");
    store->synchronize();
    EXPECT_TRUE(store->warnings.empty());
    std::vector<std::int64_t> inputs;
    for (const auto& row : usageRows(*store)) {
        if (row.session == "bad") {
            inputs.push_back(row.usage.input);
        }
    }
    EXPECT_EQ(inputs, (std::vector<std::int64_t> {100, 100, 777}));
}

} // namespace
} // namespace orvane
