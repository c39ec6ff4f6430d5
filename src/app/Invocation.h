#pragma once

#include "base/Environment.h"
#include "base/WallClock.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

class Paths;
class UserDefaults;
class Workspace;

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

// Standard output or error of a run: a stream (tests hand in theirs), or one made on first use,
// for the same reason.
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

// Everything one run of the program reads from its surroundings, so that the modes can be run
// against a temporary home in tests.
struct Invocation
{
    // The application's exit status.
    using ApplicationStart
        = std::function<int(const std::filesystem::path& codexHome, const std::filesystem::path& database)>;

    std::vector<std::string> arguments; // the program path first
    const Paths& paths;
    // Made on first use: the hook and the quota capture run often and briefly, so they must not
    // read the settings or look at the desktop unless they need to.
    std::function<UserDefaults&()> defaults;
    std::function<const Workspace&()> workspace;
    Environment environment;
    InvocationInput input;
    InvocationOutput output;
    InvocationOutput error;
    ApplicationStart startApplication;
    std::function<double()> now = currentTime;

    bool has(const std::string& word) const;
    // The argument after the word's first occurrence; none when absent or last. Taken verbatim.
    std::optional<std::string> option(const std::string& word) const;
};

} // namespace orvane
