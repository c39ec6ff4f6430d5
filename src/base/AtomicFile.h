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
    // Whether the data reaches the disk before the rename. Without the flush a reader still sees
    // the old file or the new one whole, but a power cut soon after may leave the old content, or
    // on some file systems an empty file: only for state that the next write replaces anyway.
    enum class Flush {
        toDisk,
        none,
    };

    // Throws std::system_error; the temporary file is removed on failure.
    static void write(const std::filesystem::path& file, std::string_view data, mode_t permissions,
                      Flush flush = Flush::toDisk);
};

} // namespace orvane
