/*
 * Runs prepared statements against a fresh table t(a,b): bind, step, read columns, reset and go
 * again. The tests check that values of each kind survive the round trip, that reset keeps
 * bindings while clearBindings drops them, and that failed or unprepared statements report failure
 * through their results. The fixture gives each test its own database file.
 */
#include "base/SqliteConnection.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;
using Step = SqliteStatement::Step;

class SqliteStatementTest : public ::testing::Test
{
protected:
    SqliteStatementTest() { EXPECT_TRUE(db.execute("CREATE TABLE t(a,b)")); }

    // Members are built in this order and destroyed in reverse: the database needs the folder
    // first and is closed before the folder goes.
    TemporaryFolder folder;
    SqliteConnection db {folder / "data.sqlite"};
};

TEST_F(SqliteStatementTest, BindsAndReadsEveryKindOfValue)
{
    auto insert = db.prepare("INSERT INTO t VALUES (?,?)");
    // The explicit length keeps the bytes after the NUL; built from the bare literal, the string
    // would end at "a".
    const std::string withNul("a\0b", 3);
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { insert.bindText(1, withNul); }, "text"},
        {[&] { insert.bindBlob(1, std::string_view("\x01\x00\x02", 3)); }, "blob"},
        {[&] { insert.bindInteger(1, 9'007'199'254'740'993); }, "integer"},
        {[&] { insert.bindReal(1, 0.25); }, "real"},
        {[&] { insert.bindNull(1); }, "null"},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        cases[index].first();
        // The index stored in b fixes the order in which the rows are read back.
        insert.bindInteger(2, static_cast<std::int64_t>(index));
        ASSERT_EQ(insert.step(), Step::done) << cases[index].second;
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the next
        // round depends on this.
        insert.reset();
    }

    auto select = db.prepare("SELECT typeof(a),a FROM t ORDER BY b");
    EXPECT_EQ(select.columnCount(), 2);
    std::vector<std::string> types;
    while (select.step() == Step::row) {
        types.push_back(select.text(0));
    }
    EXPECT_EQ(types, (std::vector<std::string> {"text", "blob", "integer", "real", "null"}));

    select.reset();
    ASSERT_EQ(select.step(), Step::row);
    EXPECT_EQ(select.text(1), withNul);
    ASSERT_EQ(select.step(), Step::row);
    EXPECT_EQ(select.blob(1), std::string_view("\x01\x00\x02", 3));
    ASSERT_EQ(select.step(), Step::row);
    // This value is 2^53 + 1, which a double cannot hold, so a detour through floating point would
    // show.
    EXPECT_EQ(select.integer(1), 9'007'199'254'740'993);
    ASSERT_EQ(select.step(), Step::row);
    EXPECT_EQ(select.real(1), 0.25);
    ASSERT_EQ(select.step(), Step::row);
    EXPECT_TRUE(select.isNull(1));
    // A NULL reads as empty text and as an empty blob, so isNull is what tells it from a stored
    // empty value.
    EXPECT_EQ(select.text(1), "");
    EXPECT_EQ(select.blob(1), "");
    EXPECT_EQ(select.step(), Step::done);
}

TEST_F(SqliteStatementTest, ClearedBindingsAreNullAndResetKeepsTheOthers)
{
    auto insert = db.prepare("INSERT INTO t VALUES (?,?)");
    insert.bindText(1, "kept");
    insert.bindInteger(2, 1);
    ASSERT_EQ(insert.step(), Step::done);
    insert.reset();
    // Only b is bound again; a still holds "kept" from before the reset, which gives the row
    // kept|2.
    insert.bindInteger(2, 2);
    ASSERT_EQ(insert.step(), Step::done);
    insert.reset();
    insert.clearBindings();
    ASSERT_EQ(insert.step(), Step::done);

    auto select = db.prepare("SELECT coalesce(a,'NULL')||'|'||coalesce(b,'NULL') FROM t ORDER BY rowid");
    std::vector<std::string> rows;
    while (select.step() == Step::row) {
        rows.push_back(select.text(0));
    }
    EXPECT_EQ(rows, (std::vector<std::string> {"kept|1", "kept|2", "NULL|NULL"}));
}

TEST_F(SqliteStatementTest, FailuresAndUnpreparedStatementsAreHarmless)
{
    ASSERT_TRUE(db.execute("CREATE UNIQUE INDEX one ON t(a)"));
    auto insert = db.prepare("INSERT INTO t VALUES (?,0)");
    insert.bindText(1, "same");
    ASSERT_EQ(insert.step(), Step::done);
    insert.reset();
    // The reset left "same" bound, so this second insert breaks the unique index.
    EXPECT_EQ(insert.step(), Step::failed);
    EXPECT_EQ(insert.errorMessage(), "UNIQUE constraint failed: t.a");

    SqliteStatement unprepared = db.prepare("SELECT nothing FROM t");
    EXPECT_FALSE(unprepared.prepared());
    unprepared.bindText(1, "ignored");
    unprepared.clearBindings();
    unprepared.reset();
    EXPECT_EQ(unprepared.step(), Step::failed);
    EXPECT_TRUE(unprepared.isNull(0));
    EXPECT_EQ(unprepared.text(0), "");

    // Moved-from statements own nothing; the one moved to finalises once.
    SqliteStatement moved(std::move(insert));
    EXPECT_FALSE(insert.prepared());
    EXPECT_TRUE(moved.prepared());
}

} // namespace
} // namespace orvane
