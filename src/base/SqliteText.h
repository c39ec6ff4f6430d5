#pragma once

#include <sqlite3.h>

#include <string>

namespace orvane {

// A result column as text, NULL as the empty text; embedded NUL bytes are kept.
inline std::string sqliteText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr ? std::string()
                           : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace orvane
