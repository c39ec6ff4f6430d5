#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane {

// Reads another program's file only when it is no larger than the caller allows. Every reader of
// outside files goes through here, so a huge or endless file is never pulled into memory.
class BoundedFile
{
public:
    enum class Status { ok, notExist, exceedSize, failed };

    struct Result
    {
        Status status = Status::failed;
        std::string data;

        bool ok() const { return status == Status::ok; }
    };

    // Whether a symbolic link as the last path component is read through or refused (as failed).
    enum class Links { follow, refuse };

    // The size is tested before reading and again while reading, since the file may grow meanwhile.
    static Result read(const std::filesystem::path& file, std::uintmax_t maximumSize, Links links = Links::follow);
};

} // namespace orvane
