#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace orvane {

// Standard input of a run: a stream (tests hand in theirs), or the process's descriptor read
// without one, since the first stream of a process sets up the standard library's locales, which
// the hook has no use for.
class InvocationInput
{
public:
    InvocationInput(std::istream& stream)
        : stream(&stream)
    {
    }
    explicit InvocationInput(int descriptor)
        : descriptor(descriptor)
    {
    }

    // All of it when it holds at most `limit` bytes, else none (see boundedInput); throws naming
    // `what` when it cannot be read.
    std::optional<std::string> operator()(std::size_t limit, const char* what) const;

private:
    std::istream* stream = nullptr;
    int descriptor = -1;
};

} // namespace orvane
