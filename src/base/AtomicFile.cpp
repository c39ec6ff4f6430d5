/*
 * Writes new content to a uniquely named file beside the target and renames it over the target
 * only after each earlier step succeeded. A failing step throws with the errno of its call, and
 * the destructor then unlinks whatever was not renamed. The order is fixed: write() closes the
 * descriptor, so it runs once, before moveTo().
 */
#include "base/AtomicFile.h"

#include "base/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace orvane {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

class TemporaryFile
{
public:
    explicit TemporaryFile(const std::filesystem::path& target)
        : path(target.string() + ".XXXXXX")
    {
        // mkostemp puts the chosen name into `path` itself, which the later rename and unlink use.
        descriptor.reset(mkostemp(path.data(), O_CLOEXEC));
        if (!descriptor.valid()) {
            fail("cannot create a temporary file beside " + target.string());
        }
    }

    ~TemporaryFile()
    {
        descriptor.reset();
        if (!committed) {
            unlink(path.c_str());
        }
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::string_view data, mode_t permissions, AtomicFile::Flush flush)
    {
        if (fchmod(descriptor.get(), permissions) != 0) {
            fail("cannot set the permissions of " + path);
        }
        // A write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round offers
        // the last 6. Empty data leaves an empty file.
        while (!data.empty()) {
            const ssize_t written = ::write(descriptor.get(), data.data(), data.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("cannot write " + path);
            }
            data.remove_prefix(static_cast<std::size_t>(written));
        }
        if (flush == AtomicFile::Flush::toDisk && fsync(descriptor.get()) != 0) {
            fail("cannot flush " + path);
        }
        // Closed before the rename, so an error reported on closing leaves the target untouched.
        if (!descriptor.close()) {
            fail("cannot close " + path);
        }
    }

    void moveTo(const std::filesystem::path& target)
    {
        if (rename(path.c_str(), target.c_str()) != 0) {
            fail("cannot replace " + target.string());
        }
        // The temporary name is gone now; the destructor must not unlink it.
        committed = true;
    }

private:
    std::string path;
    FileDescriptor descriptor;
    bool committed = false;
};

} // namespace

void AtomicFile::write(const std::filesystem::path& file, std::string_view data, mode_t permissions, Flush flush)
{
    TemporaryFile temporary(file);
    temporary.write(data, permissions, flush);
    temporary.moveTo(file);
}

} // namespace orvane
