/*
 * Checks the life of an SQLite connection: after a failed open the object can still be called and
 * reports its error, refused SQL leaves a code and message on the connection, and a move hands the
 * database over while prepared statements keep working.
 */
#include "base/SqliteConnection.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace orvane {
namespace {

using testing::TemporaryFolder;

TEST(SqliteConnectionTest, AFailedOpenLeavesNothingOpenAndSaysWhy)
{
    TemporaryFolder folder;
    // Read-only flags without SQLITE_OPEN_CREATE make a missing file an error instead of creating
    // it.
    const SqliteConnection missing((folder / "missing.sqlite").string(), SQLITE_OPEN_READONLY);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.prepare("SELECT 1").prepared());
    EXPECT_FALSE(missing.execute("SELECT 1"));
    EXPECT_EQ(missing.errorCode(), SQLITE_CANTOPEN);
    EXPECT_FALSE(missing.errorMessage().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.sqlite"));
}

TEST(SqliteConnectionTest, RefusedStatementsCarrySqlitesCodeAndMessage)
{
    TemporaryFolder folder;
    const SqliteConnection db(folder / "data.sqlite");
    ASSERT_TRUE(db.isOpen());
    EXPECT_FALSE(db.prepare("SELECT * FROM nowhere").prepared());
    EXPECT_EQ(db.errorCode(), SQLITE_ERROR);
    EXPECT_EQ(db.errorMessage(), "no such table: nowhere");
    // The statements run in order: the first CREATE succeeds, so the message comes from the
    // second.
    EXPECT_FALSE(db.execute("CREATE TABLE t(a); CREATE TABLE t(a)"));
    EXPECT_EQ(db.errorMessage(), "table t already exists");
}

TEST(SqliteConnectionTest, MovingHandsTheOpenDatabaseOver)
{
    TemporaryFolder folder;
    SqliteConnection first(folder / "data.sqlite");
    ASSERT_TRUE(first.execute("CREATE TABLE t(a); INSERT INTO t VALUES (4)"));
    auto statement = first.prepare("SELECT a FROM t");

    SqliteConnection second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    ASSERT_TRUE(second.isOpen());
    // A statement keeps working with the connection that now owns its database.
    ASSERT_EQ(statement.step(), SqliteStatement::Step::row);
    EXPECT_EQ(statement.integer(0), 4);
    // Declared before second and third, the statement would outlive them, and SQLite cannot fully
    // close a connection while one of its statements is not finalised.
    statement = SqliteStatement();

    SqliteConnection third;
    third = std::move(second);
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(third.execute("SELECT a FROM t"));
}

} // namespace
} // namespace orvane
