#pragma once

#include <filesystem>
#include <string>

namespace orvane {

// The "file:" URI that has SQLite open the database as immutable, making nothing beside it. SQLite
// decodes %HH in the path, and '?' or '#' in a folder name would start the query or fragment, so
// every byte but the unreserved ones and '/' is escaped.
std::string immutableUri(const std::filesystem::path& file);

} // namespace orvane
