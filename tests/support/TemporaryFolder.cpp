/*
 * Gives a test a private folder on disk with small helpers to fill it and look at it. The
 * constructor creates the folder, write() puts files below it, and the destructor takes the whole
 * tree away.
 */
#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace orvane::testing {

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
    // the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    folder = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code a failed removal does not throw; an exception leaving the destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::filesystem::path& relative, std::string_view contents) const
{
    const auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::vector<std::string> listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace orvane::testing
