#pragma once

#include "base/SqliteConnection.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace orvane::testing {

// A writable SQLite file that a test fills as another program would have.
class TestDatabase
{
public:
    struct Blob
    {
        std::string bytes;
    };
    using Cell = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

    explicit TestDatabase(const std::filesystem::path& file);

    // Throws std::runtime_error with SQLite's message, so a broken fixture fails loudly.
    void execute(const std::string& sql);
    void run(const std::string& sql, const std::vector<Cell>& cells);

private:
    SqliteConnection db;
};

} // namespace orvane::testing
