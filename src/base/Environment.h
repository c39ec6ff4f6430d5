#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvane {

// Looks up an environment variable; tests hand in their own table.
using Environment = std::function<std::optional<std::string>(const std::string&)>;

// The running process's own environment.
std::optional<std::string> processVariable(const std::string& name);

} // namespace orvane
