/*
 * Reads an input to its end, or gives none once it proves longer than the limit. The stream and
 * descriptor overloads only supply a chunk reader; the shared loop counts the bytes and turns a
 * failed read into an exception.
 */
#include "app/BoundedInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <istream>
#include <stdexcept>

namespace orvane {
namespace {

// `read` fills up to the given count of bytes and gives how many it got, 0 at the end, or none
// when the input cannot be read.
using ChunkRead = std::function<std::optional<std::size_t>(char* chunk, std::size_t wanted)>;

std::optional<std::string> bounded(const ChunkRead& read, std::size_t limit, const char* what)
{
    constexpr std::size_t chunkSize = 64 * 1024;
    std::string buffer;
    char chunk[chunkSize];
    while (buffer.size() <= limit) {
        // Asks for up to one byte beyond the limit, to tell a full input from one too long. With
        // limit 10, a 10-byte input then reads 0 and is returned, while an 11th byte ends the
        // loop.
        const auto got = read(chunk, std::min(chunkSize, limit + 1 - buffer.size()));
        if (!got) {
            throw std::runtime_error(std::string("cannot read ") + what + " from standard input");
        }
        if (*got == 0) {
            return buffer;
        }
        buffer.append(chunk, *got);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> boundedInput(std::istream& input, std::size_t limit, const char* what)
{
    return bounded(
        [&](char* chunk, std::size_t wanted) -> std::optional<std::size_t> {
            input.read(chunk, static_cast<std::streamsize>(wanted));
            // A short last chunk also sets the fail bit, so only bad() counts as an error; the
            // next read then gets 0 bytes.
            if (input.bad()) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(input.gcount());
        },
        limit, what);
}

std::optional<std::string> boundedInput(int descriptor, std::size_t limit, const char* what)
{
    return bounded(
        [descriptor](char* chunk, std::size_t wanted) -> std::optional<std::size_t> {
            ssize_t got = 0;
            // A read interrupted by a signal before any data arrived is repeated.
            while ((got = ::read(descriptor, chunk, wanted)) < 0 && errno == EINTR) { }
            if (got < 0) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(got);
        },
        limit, what);
}

} // namespace orvane
