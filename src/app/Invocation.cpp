#include "app/Invocation.h"

#include "app/BoundedInput.h"

#include <algorithm>

namespace orvane {

std::optional<std::string> InvocationInput::operator()(std::size_t limit, const char* what) const
{
    return stream != nullptr ? boundedInput(*stream, limit, what) : boundedInput(descriptor, limit, what);
}

bool Invocation::has(const std::string& word) const
{
    return std::find(arguments.begin(), arguments.end(), word) != arguments.end();
}

std::optional<std::string> Invocation::option(const std::string& word) const
{
    const auto found = std::find(arguments.begin(), arguments.end(), word);
    if (found == arguments.end() || std::next(found) == arguments.end()) {
        return std::nullopt;
    }
    return *std::next(found);
}

} // namespace orvane
