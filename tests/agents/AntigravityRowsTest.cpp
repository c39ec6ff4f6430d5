/*
 * Runs a query over a two-row database and lets the row callback throw, then checks that the
 * exception reaches the caller, that the second row is not visited and that the process holds as
 * many descriptors as before.
 */
#include "agents/AntigravityRows.h"

#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvane {
namespace {

using testing::TemporaryFolder;

std::size_t openDescriptors()
{
    // The iterator opens a descriptor of its own and counts it, on both calls alike, so it cancels
    // out in the comparison.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(AntigravityRowsTest, ARowThatThrowsLeavesTheDatabaseClosed)
{
    TemporaryFolder folder;
    const auto file = folder / "state.vscdb";
    testing::TestDatabase(file).execute("CREATE TABLE t(a); INSERT INTO t VALUES (1),(2)");
    const auto before = openDescriptors();

    int rows = 0;
    EXPECT_THROW(readAntigravityRows(file, "SELECT a FROM t",
                                     [&](const SqliteStatement& statement) {
                                         ++rows;
                                         if (statement.integer(0) == 1) {
                                             throw std::runtime_error("stop");
                                         }
                                     }),
                 std::runtime_error);

    EXPECT_EQ(rows, 1);
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
} // namespace orvane
