/*
 * Looks words up in the argument list by exact comparison of whole arguments; the search includes
 * the program path, and nothing is parsed or consumed.
 */
#include "app/Invocation.h"

#include <algorithm>

namespace orvane {

bool Invocation::has(const std::string& word) const
{
    return std::find(arguments.begin(), arguments.end(), word) != arguments.end();
}

std::optional<std::string> Invocation::option(const std::string& word) const
{
    const auto found = std::find(arguments.begin(), arguments.end(), word);
    // The end check must come first, since stepping past the end is undefined.
    if (found == arguments.end() || std::next(found) == arguments.end()) {
        return std::nullopt;
    }
    return *std::next(found);
}

} // namespace orvane
