#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace orvane {

// Replaces a file in one step: the data goes to a temporary file in the same folder, which is
// given the permissions (whatever the umask), flushed and renamed over the target. A reader sees
// the old file or the new one, never a part.
class AtomicFile
{
public:
    // Throws std::system_error; the temporary file is removed on failure.
    static void write(const std::filesystem::path& file, std::string_view data, mode_t permissions);
};

} // namespace orvane
