#pragma once

#include "app/InvocationInput.h"
#include "app/InvocationOutput.h"
#include "base/Environment.h"
#include "base/WallClock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class Paths;
class UserDefaults;
class Workspace;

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
