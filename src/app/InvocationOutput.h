#pragma once

#include <functional>
#include <iosfwd>
#include <utility>

namespace orvane {

// Standard output or error of a run: a stream (tests hand in theirs), or one made on first use,
// since the first stream of a process sets up the standard
// library's locales.
class InvocationOutput
{
public:
    InvocationOutput(std::ostream& stream)
        : make([&stream]() -> std::ostream& { return stream; })
    {
    }
    explicit InvocationOutput(std::function<std::ostream&()> make)
        : make(std::move(make))
    {
    }

    std::ostream& operator()() const { return make(); }

private:
    std::function<std::ostream&()> make;
};

} // namespace orvane
