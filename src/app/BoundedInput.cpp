#include "app/BoundedInput.h"

#include <algorithm>
#include <istream>
#include <stdexcept>

namespace orvane {

std::optional<std::string> boundedInput(std::istream& input, std::size_t limit, const char* what)
{
    constexpr std::size_t chunkSize = 64 * 1024;
    std::string buffer;
    char chunk[chunkSize];
    while (buffer.size() <= limit) {
        const std::size_t wanted = std::min(chunkSize, limit + 1 - buffer.size());
        input.read(chunk, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(input.gcount());
        if (input.bad()) {
            throw std::runtime_error(std::string("cannot read ") + what + " from standard input");
        }
        if (got == 0) {
            return buffer;
        }
        buffer.append(chunk, got);
    }
    return std::nullopt;
}

} // namespace orvane
