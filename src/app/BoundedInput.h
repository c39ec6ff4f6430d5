#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace orvane {

// All of a stream when it holds at most `limit` bytes, else none. Stops reading one byte past the
// limit, so an endless or huge standard input costs no more than the limit in time and memory.
// Throws std::runtime_error naming `what` when the stream cannot be read.
std::optional<std::string> boundedInput(std::istream& input, std::size_t limit, const char* what);
// The same for an open file descriptor (standard input of the process), read without a stream.
std::optional<std::string> boundedInput(int descriptor, std::size_t limit, const char* what);

} // namespace orvane
