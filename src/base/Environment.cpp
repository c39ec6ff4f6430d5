/*
 * Copies the value out, so later changes to the environment leave it alone; an unset variable
 * gives nullopt, an empty one an empty string.
 */
#include "base/Environment.h"

#include <cstdlib>

namespace orvane {

std::optional<std::string> processVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace orvane
