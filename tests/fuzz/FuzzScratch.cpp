/*
 * Gives the fuzz targets one temporary folder per process to write into, and a check that ends the
 * run. Files stay between inputs until clear() or freshHome() empties the folder.
 */
#include "FuzzScratch.h"

#include "support/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace orvane::fuzz {

const std::filesystem::path& scratch()
{
    static const testing::TemporaryFolder folder;
    return folder.path();
}

std::filesystem::path put(const std::filesystem::path& relative, std::string_view data)
{
    // The path must be relative: an absolute one would replace scratch() in the join and write
    // elsewhere.
    const auto file = scratch() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(data.data(), static_cast<std::streamsize>(data.size()));
    return file;
}

void clear()
{
    for (const auto& entry : std::filesystem::directory_iterator(scratch())) {
        std::filesystem::remove_all(entry.path());
    }
}

testing::FakePaths freshHome()
{
    clear();
    return testing::FakePaths(scratch() / "home");
}

void require(bool holds, const char* property)
{
    if (!holds) {
        // Printed before abort(), which runs no static destructors.
        std::fprintf(stderr, "fuzz property failed: %s\n", property);
        std::abort();
    }
}

} // namespace orvane::fuzz
