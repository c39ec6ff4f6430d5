#pragma once

#include <unistd.h>

#include <utility>

namespace orvane {

// Owns an open file descriptor and closes it on every way out; a negative value owns nothing.
// Moving hands the descriptor over; release() gives it up without closing it.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int value)
        : descriptor(value)
    {
    }
    ~FileDescriptor() { reset(); }

    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool valid() const { return descriptor >= 0; }
    int get() const { return descriptor; }

    // The descriptor, no longer owned: the caller closes it.
    int release() { return std::exchange(descriptor, -1); }

    // Closes the owned descriptor, if any, and owns `value` instead.
    void reset(int value = -1)
    {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        descriptor = value;
    }

    // Closes now and tells whether the kernel reported an error on closing, which for a file just
    // written can be the first sign that the data did not reach the disk.
    bool close() { return descriptor < 0 || ::close(release()) == 0; }

private:
    int descriptor = -1;
};

} // namespace orvane
