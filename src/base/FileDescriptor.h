#pragma once

#include <unistd.h>

namespace orvane {

// Owns an open file descriptor and closes it on every way out; a negative value owns nothing.
class FileDescriptor
{
public:
    explicit FileDescriptor(int value)
        : value(value)
    {
    }
    ~FileDescriptor()
    {
        if (value >= 0) {
            ::close(value);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool valid() const { return value >= 0; }

    const int value;
};

} // namespace orvane
