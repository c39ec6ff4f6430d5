#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return folder / relative; }

    // Writes a file below the folder, making its parent folders.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view contents) const;

private:
    std::filesystem::path folder;
};

std::string readFile(const std::filesystem::path& file);
// The names in a folder, sorted.
std::vector<std::string> listing(const std::filesystem::path& folder);

} // namespace orvane::testing
