/*
 * Sends a bounded read to the stream when one was given, otherwise to the descriptor.
 */
#include "app/InvocationInput.h"

#include "app/BoundedInput.h"

namespace orvane {

std::optional<std::string> InvocationInput::operator()(std::size_t limit, const char* what) const
{
    return stream != nullptr ? boundedInput(*stream, limit, what) : boundedInput(descriptor, limit, what);
}

} // namespace orvane
