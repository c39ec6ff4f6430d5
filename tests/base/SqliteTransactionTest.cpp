#include "base/SqliteTransaction.h"

#include "base/SqliteConnection.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

using testing::TemporaryFolder;
using Mode = SqliteTransaction::Mode;

class SqliteTransactionTest : public ::testing::Test
{
protected:
    SqliteTransactionTest() { EXPECT_TRUE(db.execute("CREATE TABLE t(a)")); }

    static std::int64_t rows(const SqliteConnection& connection, const std::string& table = "t")
    {
        auto count = connection.prepare("SELECT COUNT(*) FROM " + table);
        return count.step() == SqliteStatement::Step::row ? count.integer(0) : -1;
    }

    TemporaryFolder folder;
    SqliteConnection db {folder / "data.sqlite"};
};

TEST_F(SqliteTransactionTest, ACommitKeepsWhatWasWritten)
{
    for (const Mode mode : {Mode::deferred, Mode::immediate}) {
        SqliteTransaction transaction(db, mode);
        ASSERT_TRUE(transaction.isOpen());
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1)"));
        EXPECT_TRUE(transaction.commit());
        EXPECT_FALSE(transaction.isOpen());
        EXPECT_FALSE(db.inTransaction());
    }
    // Written to the file, not only pending on this connection.
    EXPECT_EQ(rows(SqliteConnection(folder / "data.sqlite")), 2);
}

TEST_F(SqliteTransactionTest, WhatIsNotCommittedIsRolledBack)
{
    for (const Mode mode : {Mode::deferred, Mode::immediate}) {
        SqliteTransaction transaction(db, mode);
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1)"));
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(db), 0);

    SqliteTransaction ended(db, Mode::immediate);
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(ended.rollback());
    EXPECT_FALSE(ended.isOpen());
    EXPECT_FALSE(ended.commit());
    EXPECT_EQ(rows(db), 0);

    // The transaction a moved-from one hands over is the new owner's alone to end.
    std::optional<SqliteTransaction> first(std::in_place, db, Mode::immediate);
    SqliteTransaction second(std::move(*first));
    first.reset();
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (2)"));
    EXPECT_TRUE(second.commit());
    EXPECT_EQ(rows(db), 1);
}

TEST_F(SqliteTransactionTest, AFailedBeginIsReportedAndEndsNobodyElsesTransaction)
{
    // Without a busy time-out, another connection's write lock refuses the begin at once.
    SqliteConnection holder(folder / "data.sqlite");
    ASSERT_TRUE(holder.execute("BEGIN IMMEDIATE"));
    {
        SqliteTransaction refused(db, Mode::immediate);
        EXPECT_FALSE(refused.isOpen());
        EXPECT_EQ(db.errorCode(), SQLITE_BUSY);
        EXPECT_FALSE(refused.commit());
    }
    EXPECT_TRUE(holder.inTransaction());
    ASSERT_TRUE(holder.execute("ROLLBACK"));

    // Inside the caller's own transaction none begins, and the caller's stays as it was.
    ASSERT_TRUE(db.execute("BEGIN; INSERT INTO t VALUES (1)"));
    {
        const SqliteTransaction nested(db, Mode::deferred);
        EXPECT_FALSE(nested.isOpen());
        EXPECT_EQ(db.errorMessage(), "cannot start a transaction within a transaction");
    }
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.execute("COMMIT"));
    EXPECT_EQ(rows(db), 1);

    const SqliteConnection closed;
    EXPECT_FALSE(SqliteTransaction(closed, Mode::deferred).isOpen());
}

TEST_F(SqliteTransactionTest, AFailedCommitIsRolledBackUnlessSqliteDidSoItself)
{
    // A deferred foreign key is checked at the commit, which SQLite then refuses and leaves open.
    ASSERT_TRUE(db.execute("PRAGMA foreign_keys=ON; CREATE TABLE parent(id PRIMARY KEY);"
                           "CREATE TABLE child(id REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    {
        SqliteTransaction transaction(db, Mode::immediate);
        ASSERT_TRUE(db.execute("INSERT INTO child VALUES (7)"));
        EXPECT_FALSE(transaction.commit());
        EXPECT_EQ(db.errorMessage(), "FOREIGN KEY constraint failed");
        EXPECT_TRUE(db.inTransaction());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(db, "child"), 0);

    // A statement that rolls everything back leaves nothing to roll back again, and its message
    // stays for the caller.
    ASSERT_TRUE(db.execute("CREATE TRIGGER undo BEFORE INSERT ON t BEGIN SELECT RAISE(ROLLBACK,'undone'); END"));
    {
        SqliteTransaction transaction(db, Mode::immediate);
        EXPECT_FALSE(db.execute("INSERT INTO t VALUES (1)"));
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(db.errorMessage(), "undone");
    EXPECT_EQ(rows(db), 0);
}

} // namespace
} // namespace orvane
