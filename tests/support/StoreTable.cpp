#include "support/StoreTable.h"

#include <sqlite3.h>

namespace orvane::testing {

std::vector<std::string> table(UsageStore& store, const std::string& sql)
{
    std::vector<std::string> result;
    store.rows(sql, {}, [&](sqlite3_stmt* statement) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            row += column > 0 ? "|" : "";
            row += sqlite3_column_type(statement, column) == SQLITE_NULL ? "NULL"
                                                                         : UsageStore::string(statement, column);
        }
        result.push_back(row);
    });
    return result;
}

} // namespace orvane::testing
