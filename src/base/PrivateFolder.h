#pragma once

#include <filesystem>

namespace orvane {

// A folder of ours that only its owner may enter, whatever the process's file-creation mask.
class PrivateFolder
{
public:
    // Makes the folder and every missing folder above it with the mode 0700; folders that exist are
    // left as they are. Throws std::filesystem::filesystem_error, as create_directories does.
    static void create(const std::filesystem::path& folder);
};

} // namespace orvane
