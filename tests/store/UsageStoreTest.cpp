/*
 * Opens UsageStore on real SQLite files in temporary folders and checks which files it creates,
 * takes over, refuses or reports as lost. Tests that look at the state on disk close the first
 * connection by ending a block or helper, then read the bytes, list the folder or open the file
 * again. Failures to open are matched by their exact StoreError text, so changing a message breaks
 * them. The later tests keep connections open while the file changes under them, and there the
 * order of opening, changing and asking is what is tested.
 */
#include "store/UsageStore.h"

#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"
#include "text/StoreError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace orvane {
namespace {

using testing::listing;
using testing::TemporaryFolder;

// The store creates its own tables here, so the file is a real cache holding one row that marker()
// can look up. It is closed on return, which lets the caller compare the file byte for byte.
void makeFormerCache(const std::filesystem::path& file, const std::string& marker)
{
    std::filesystem::create_directories(file.parent_path());
    UsageStore store("/nonexistent", file);
    store.execute("INSERT INTO agent_projects VALUES (?,?)", {std::string("former"), marker});
}

// The third argument opens the file read-only, so looking at the row cannot change the bytes
// compared afterwards. Without a row 'former' the result is an empty string.
std::string marker(const std::filesystem::path& database)
{
    UsageStore store("/nonexistent", database, true);
    std::string name;
    store.rows("SELECT name FROM agent_projects WHERE id='former'", {},
               [&](const SqliteStatement& statement) { name = statement.text(0); });
    return name;
}

TEST(UsageStoreTest, DefaultDatabaseTakesTheFormerCacheOverOnce)
{
    TemporaryFolder support;
    const auto former = support / "Halvora" / "usage-v2.sqlite";
    makeFormerCache(former, "kept");
    const auto formerBytes = testing::readFile(former);

    const auto database = UsageStore::defaultDatabase(support.path());

    EXPECT_EQ(database, support / "orvane" / "usage-v2.sqlite");
    EXPECT_EQ(marker(database), "kept");
    // An exact listing also catches side files: a journal, log or half-made copy left in the new
    // folder would fail here.
    EXPECT_EQ(listing(support / "orvane"), std::vector<std::string> {"usage-v2.sqlite"});
    EXPECT_EQ(testing::readFile(former), formerBytes);

    // Now both exist: neither is touched.
    const auto copied = testing::readFile(database);
    EXPECT_EQ(UsageStore::defaultDatabase(support.path()), database);
    EXPECT_EQ(testing::readFile(database), copied);
    EXPECT_EQ(testing::readFile(former), formerBytes);
}

TEST(UsageStoreTest, DefaultDatabaseWithNothingCreatesNothing)
{
    TemporaryFolder support;
    // The path is returned although no file stands there; creating it is left to whoever opens a
    // store on it.
    EXPECT_EQ(UsageStore::defaultDatabase(support.path()), support / "orvane" / "usage-v2.sqlite");
    EXPECT_TRUE(listing(support.path()).empty());
}

TEST(UsageStoreTest, UnreadableFormerCacheFailsAndLeavesNothingBehind)
{
    TemporaryFolder support;
    // The file has the size of a database page but no SQLite header, so it exists and still cannot
    // be read as a cache.
    support.write("Halvora/usage-v2.sqlite", std::string(4096, 'x'));
    try {
        UsageStore::defaultDatabase(support.path());
        FAIL() << "a broken former cache must not be taken over";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "本地用量缓存迁移未完成，请重试");
    }
    // A partial copy left here would count as an existing cache on the next call, and the former
    // one would not be tried again.
    EXPECT_TRUE(listing(support / "orvane").empty());
}

TEST(UsageStoreTest, ReadOnlyOpenOfMissingFileFailsWithoutCreatingIt)
{
    TemporaryFolder folder;
    const auto database = folder / "missing.sqlite";
    try {
        UsageStore store("/root", database, true);
        FAIL();
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "无法读取本地用量缓存");
    }
    // SQLite's default open mode creates a missing file, so this shows that the read-only flag
    // reaches the open call.
    EXPECT_FALSE(std::filesystem::exists(database));
}

TEST(UsageStoreTest, WritableOpenFailsWithItsOwnText)
{
    TemporaryFolder folder;
    // A folder in the file's place makes the open fail for whichever user runs the test, which
    // removed permissions would not do for root.
    std::filesystem::create_directories(folder / "cache.sqlite");
    try {
        UsageStore store("/root", folder / "cache.sqlite");
        FAIL();
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "无法打开本地用量缓存");
    }
}

// Reads the id through a new read-only connection. The start value -1 differs from 0, SQLite's id
// for an unmarked file, so a callback that did not run is told apart from a missing mark.
std::int64_t applicationID(const std::filesystem::path& database)
{
    UsageStore store("/nonexistent", database, true);
    std::int64_t id = -1;
    store.rows("PRAGMA application_id", {}, [&](const SqliteStatement& statement) { id = statement.integer(0); });
    return id;
}

TEST(UsageStoreTest, AnotherProgramsDatabaseIsRefusedAndLeftUnchanged)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> statements;
    };
    // A table named like one of the cache's is not enough to be accepted: a foreign table beside
    // it, another application id or a user version leads to refusal. The id 7 is refused even with
    // no table, although an empty file is accepted in the next test. An empty statement list
    // selects the file that is not SQLite.
    const std::vector<Case> cases = {
        {"tables of its own",
         {"CREATE TABLE notes(id INTEGER PRIMARY KEY,body TEXT)", "INSERT INTO notes VALUES (1,'x')"}},
        {"our tables beside its own", {"CREATE TABLE usage(x)", "CREATE TABLE files(y)", "CREATE TABLE notes(z)"}},
        {"our tables under its application id", {"CREATE TABLE usage(x)", "PRAGMA application_id=7"}},
        {"our tables with its user version", {"CREATE TABLE usage(x)", "PRAGMA user_version=3"}},
        {"no table but its application id", {"PRAGMA application_id=7"}},
        {"a write-ahead log of its own", {"PRAGMA journal_mode=WAL", "CREATE TABLE notes(z)"}},
        {"no database at all", {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        TemporaryFolder folder;
        const auto database = folder / "other.db";
        if (item.statements.empty()) {
            folder.write("other.db", std::string(4096, 'x'));
        } else {
            // The other connection must be gone before the bytes are read. In the write-ahead case
            // its close also folds the log into the file, so other.db holds everything and stands
            // alone.
            testing::TestDatabase other(database);
            for (const auto& sql : item.statements) {
                other.execute(sql);
            }
        }
        const auto before = testing::readFile(database);
        try {
            UsageStore store("/root", database);
            // ADD_FAILURE lets the loop go on to the byte and folder checks and to the remaining
            // cases, where FAIL would return from the test.
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(std::string(error.what()), database.string() + " 不是 orvane 的用量缓存，未作改动");
        }
        EXPECT_EQ(testing::readFile(database), before);
        // Reading a database in write-ahead mode can create -wal and -shm files beside it, so
        // unchanged bytes alone would not prove that the folder was left as it was.
        EXPECT_EQ(listing(folder.path()), std::vector<std::string> {"other.db"});
    }
}

TEST(UsageStoreTest, OpensAnEmptyFileOrOneOfOurCachesAndMarksItOurs)
{
    // With an empty list the store meets no file. With one empty string a TestDatabase is opened
    // on the path but runs nothing.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"a new file", {}},
        {"an empty file", {""}},
        {"a cache from before the mark", {"PRAGMA application_id=0"}},
    };
    for (const auto& [what, statements] : cases) {
        SCOPED_TRACE(what);
        TemporaryFolder folder;
        const auto database = folder / "cache.sqlite";
        // A real cache is made first and its id is then set back to 0 by the statement below,
        // leaving the right tables without the mark.
        if (std::string(what) == "a cache from before the mark") {
            UsageStore made("/root", database);
        }
        if (!statements.empty()) {
            testing::TestDatabase older(database);
            for (const auto& sql : statements) {
                if (!sql.empty()) {
                    older.execute(sql);
                }
            }
        }
        {
            // The insert proves that the tables exist in whichever of the three ways the file
            // began. The block closes the store before the id is read back.
            UsageStore store("/root", database);
            store.execute("INSERT INTO agent_projects VALUES ('p','Shop')");
        }
        EXPECT_EQ(applicationID(database), 0x4f52564e);
        // Marked, it opens again whatever it holds by then.
        UsageStore again("/root", database);
    }
}

// Several connections setting up one fresh cache at once, as the app and a snapshot command do:
// each waits for the others within the busy time-out instead of failing with "database is locked".
TEST(UsageStoreTest, ConnectionsOpeningOneFreshCacheAtOnceWaitForEachOther)
{
    // Whether the openers collide depends on timing, so the race is repeated, with a new folder
    // each round because the setup happens just once per file.
    for (int round = 0; round < 25; ++round) {
        TemporaryFolder folder;
        const auto database = folder / "cache.sqlite";
        // The vector has its full size before the threads start, so their references stay valid.
        // Each thread writes its own element and the main thread reads after the joins, so no lock
        // is needed.
        std::vector<std::string> failures(4);
        std::vector<std::thread> openers;
        for (auto& failure : failures) {
            openers.emplace_back([&database, &failure] {
                // An exception leaving a thread's function would end the whole process, so the
                // error is carried out as text.
                try {
                    UsageStore store("/root", database);
                    // The four threads insert the same id; a plain INSERT would fail on the
                    // duplicate key and look like a locking failure.
                    store.execute("INSERT OR REPLACE INTO agent_projects VALUES ('p','Shop')");
                } catch (const StoreError& error) {
                    failure = error.what();
                }
            });
        }
        for (auto& opener : openers) {
            opener.join();
        }
        EXPECT_EQ(failures, std::vector<std::string>(4)) << "round " << round;
    }
}

TEST(UsageStoreTest, WritableOpenOfABareFileNameUsesTheWorkingFolder)
{
    // "--cache usage.sqlite" names a file in the working folder; there is no folder to make.
    TemporaryFolder folder;
    // The working folder belongs to the whole process. It is put back before the temporary folder
    // is removed, and a failed open is caught so that the tests after this one do not start in a
    // deleted folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    try {
        UsageStore store("/root", "usage.sqlite");
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::exists(folder / "usage.sqlite"));
}

TEST(UsageStoreTest, ReopeningKeepsRowsAndLoadsOnlyValidCursors)
{
    TemporaryFolder folder;
    // The folder "nested" does not exist yet; the writable open has to create it.
    const auto database = folder / "nested" / "cache.sqlite";
    {
        UsageStore store("/root", database);
        store.execute("INSERT INTO files VALUES (?,?)", {std::string("/good.jsonl"), FileCursor {}.encoded()});
        // Text that is not valid JSON in the cursor column must neither stop the second open nor
        // cost the row, so the count below stays 2.
        store.execute("INSERT INTO files VALUES (?,?)", {std::string("/bad.jsonl"), std::string("{broken")});
    }
    UsageStore store("/root", database);
    std::int64_t files = 0;
    store.rows("SELECT count(*) FROM files", {},
               [&](const SqliteStatement& statement) { files = statement.integer(0); });
    EXPECT_EQ(files, 2);
    std::string mode;
    // Write-ahead mode is stored in the file itself and so outlasts the connection that set it.
    store.rows("PRAGMA journal_mode", {}, [&](const SqliteStatement& statement) { mode = statement.text(0); });
    EXPECT_EQ(mode, "wal");
}

// Unsigned sizes and pointers must be converted on purpose: neither may pass as NULL or a flag.
static_assert(!std::is_constructible_v<SqlValue, std::size_t>);
// A pointer converts to bool by itself in C++, so a constructor that takes flags without a
// constraint would store 1 for a non-null pointer.
static_assert(!std::is_constructible_v<SqlValue, const int*>);
static_assert(!std::is_constructible_v<SqlValue, std::optional<std::size_t>>);

TEST(UsageStoreTest, BindsNullTextIntegersAndDoublesWideningFlagsAndInts)
{
    TemporaryFolder folder;
    UsageStore store("/root", folder / "cache.sqlite");
    // The columns have no declared type, so SQLite converts nothing on storing and typeof reports
    // the type that was bound.
    store.execute("CREATE TABLE probe(a,b,c,d,e,f,g,h,i)");
    store.execute("INSERT INTO probe VALUES (?,?,?,?,?,?,?,?,?)",
                  {std::string("text"), std::int64_t {5}, 1.5, true, false, 7, nullptr, std::optional<double>(),
                   std::optional<double>(2.5)});
    // Results 0 to 7 are the type names of a to h. The values follow in another order,
    // i,b,c,a,d,e,f, so index 9 is b with 5 and index 12 is d, where true arrives as 1.
    store.rows("SELECT typeof(a),typeof(b),typeof(c),typeof(d),typeof(e),typeof(f),typeof(g),typeof(h),i,b,c,a,d,e,f "
               "FROM probe",
               {}, [](const SqliteStatement& statement) {
                   EXPECT_EQ(statement.text(0), "text");
                   EXPECT_EQ(statement.text(1), "integer");
                   EXPECT_EQ(statement.text(2), "real");
                   EXPECT_EQ(statement.text(3), "integer");
                   EXPECT_EQ(statement.text(4), "integer");
                   EXPECT_EQ(statement.text(5), "integer");
                   EXPECT_EQ(statement.text(6), "null");
                   EXPECT_EQ(statement.text(7), "null");
                   EXPECT_EQ(statement.real(8), 2.5);
                   EXPECT_EQ(statement.integer(9), 5);
                   EXPECT_EQ(statement.real(10), 1.5);
                   EXPECT_EQ(statement.text(11), "text");
                   EXPECT_EQ(statement.integer(12), 1);
                   EXPECT_EQ(statement.integer(13), 0);
                   EXPECT_EQ(statement.integer(14), 7);
               });
    int rows = 0;
    // The counter shows that the callback ran; expectations inside a callback that is not called
    // would pass unnoticed.
    store.rows("SELECT NULL", {}, [&](const SqliteStatement& statement) {
        EXPECT_EQ(statement.text(0), "");
        ++rows;
    });
    EXPECT_EQ(rows, 1);
}

TEST(UsageStoreTest, StatementFailuresCarrySqliteMessage)
{
    TemporaryFolder folder;
    UsageStore store("/root", folder / "cache.sqlite");
    try {
        // Statement errors pass on SQLite's own wording, unlike failures to open, which have fixed
        // texts.
        store.execute("SELECT * FROM nowhere");
        FAIL();
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "no such table: nowhere");
    }
    store.execute("INSERT INTO agent_projects VALUES ('a','b')");
    EXPECT_THROW(store.execute("INSERT INTO agent_projects VALUES ('a','c')"), StoreError);
    EXPECT_THROW(store.rows("SELECT nothing FROM agent_projects", {}, [](const SqliteStatement&) {}), StoreError);
}

// What may happen to the cache file while a store has it open, and whether the store must go.
TEST(UsageStoreTest, TellsWhenItsFileWasReplaced)
{
    const struct
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        bool replaced;
    } cases[] = {
        {"left alone", [](const std::filesystem::path&) {}, false},
        {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, true},
        {"another file moved in",
         [](const std::filesystem::path& file) {
             const auto other = file.parent_path() / "other.sqlite";
             // The temporary store is destroyed at the end of this statement, so a complete,
             // closed cache is moved in. Its content is valid, so the store has to notice that the
             // path now leads to a different file.
             UsageStore("/nonexistent", other);
             std::filesystem::rename(other, file);
         },
         true},
        {"overwritten in place",
         [](const std::filesystem::path& file) {
             // Opening for both reading and writing does not truncate: the file keeps its identity
             // and length, and just its first 21 bytes change. That covers the 16-byte text with
             // which SQLite files begin.
             std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << "not a database at all";
         },
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TemporaryFolder folder;
        const auto database = folder / "usage-v2.sqlite";
        // The writer comes first because a read-only open fails on a missing file. Both
        // connections must be open before the change, since they compare against what they opened.
        UsageStore writer("/nonexistent", database);
        UsageStore reader("/nonexistent", database, true);
        row.change(database);
        EXPECT_EQ(writer.replaced(), row.replaced);
        EXPECT_EQ(reader.replaced(), row.replaced);
    }
}

TEST(UsageStoreTest, AStoreFoundDamagedCountsAsReplaced)
{
    TemporaryFolder folder;
    const auto database = folder / "usage-v2.sqlite";
    {
        UsageStore store("/nonexistent", database);
        store.execute("BEGIN");
        // The names alone take 2000 * 200 = 400,000 bytes, so the table reaches well past the
        // stretch damaged below. The surrounding transaction saves a commit per row.
        for (std::int64_t row = 0; row < 2000; ++row) {
            store.execute("INSERT INTO agent_projects VALUES (?,?)", {std::to_string(row), std::string(200, 'x')});
        }
        store.execute("COMMIT");
    }
    // Pages past the header, which SQLite reads only when asked for the rows on them.
    {
        std::fstream file(database, std::ios::binary | std::ios::in | std::ios::out);
        // Bytes 8192 to 73,727 are overwritten and the header stays whole, so opening succeeds and
        // the first replaced() is false.
        file.seekp(8192);
        file << std::string(65536, '\x55');
    }
    UsageStore store("/nonexistent", database, true);
    EXPECT_FALSE(store.replaced());
    // Summing the lengths forces SQLite to read the names; a bare count might be answered from an
    // index. The file does not change between the two replaced() calls, so the second answer comes
    // from this failed read.
    EXPECT_THROW(store.rows("SELECT COUNT(*),SUM(LENGTH(name)) FROM agent_projects", {}, [](const SqliteStatement&) {}),
                 StoreError);
    EXPECT_TRUE(store.replaced());
}

// A file overwritten under the store keeps nothing of the cache's: neither the log's pages written
// into it nor a log beside it that would make the next connection take it for a cache of ours.
TEST(UsageStoreTest, AbandoningAnOverwrittenCacheLeavesTheFileAsItIs)
{
    TemporaryFolder folder;
    const auto database = folder / "usage-v2.sqlite";
    UsageStore store("/nonexistent", database);
    // The store stays open, so this row may still be in the write-ahead log, which an ordinary
    // close would copy into the file.
    store.execute("INSERT INTO agent_projects VALUES ('a','b')");
    const std::string garbage(70000, 'g');
    // The temporary stream is flushed and closed within this statement, so the garbage is on disk
    // before replaced() looks.
    std::ofstream(database, std::ios::binary | std::ios::trunc) << garbage;
    ASSERT_TRUE(store.replaced());

    store.abandon();

    EXPECT_EQ(testing::readFile(database), garbage);
    EXPECT_EQ(listing(folder.path()), std::vector<std::string> {"usage-v2.sqlite"});
    EXPECT_THROW(UsageStore("/nonexistent", database), StoreError) << "refused as another program's file";
}

TEST(UsageStoreTest, ReadOnlyStoreSeesWritesAndCannotWrite)
{
    TemporaryFolder folder;
    const auto database = folder / "cache.sqlite";
    UsageStore writer("/root", database);
    UsageStore reader("/root", database, true);
    // The reader was opened before this write, so finding the row shows that a query sees what was
    // committed since then.
    writer.execute("INSERT INTO agent_projects VALUES ('p','Shop')");
    std::string name;
    reader.rows("SELECT name FROM agent_projects", {},
                [&](const SqliteStatement& statement) { name = statement.text(0); });
    EXPECT_EQ(name, "Shop");
    EXPECT_THROW(reader.execute("DELETE FROM agent_projects"), StoreError);
}

} // namespace
} // namespace orvane
