/*
 * Flattens a query's result into strings a test can compare: the callback joins one row's columns,
 * so the values 1, null and a give "1|NULL|a".
 */
#include "support/StoreTable.h"

namespace orvane::testing {

std::vector<std::string> table(UsageStore& store, const std::string& sql)
{
    std::vector<std::string> result;
    store.rows(sql, {}, [&](const SqliteStatement& statement) {
        std::string row;
        for (int column = 0; column < statement.columnCount(); ++column) {
            row += column > 0 ? "|" : "";
            row += statement.isNull(column) ? "NULL" : statement.text(column);
        }
        result.push_back(row);
    });
    return result;
}

} // namespace orvane::testing
