#pragma once

#include "base/Environment.h"
#include "base/WallClock.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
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
    using ApplicationStart
        = std::function<void(const std::filesystem::path& codexHome, const std::filesystem::path& database)>;

    std::vector<std::string> arguments; // the program path first
    const Paths& paths;
    UserDefaults& defaults;
    const Workspace& workspace;
    Environment environment;
    std::istream& input;
    std::ostream& output;
    std::ostream& error;
    ApplicationStart startApplication;
    std::function<double()> now = currentTime;

    bool has(const std::string& word) const;
    // The argument after the word's first occurrence; none when absent or last. Taken verbatim.
    std::optional<std::string> option(const std::string& word) const;
};

} // namespace orvane
