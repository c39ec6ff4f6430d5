#include "base/Cancellation.h"

#include <sys/eventfd.h>

#include <cstdint>
#include <system_error>

namespace orvane {

Cancellation::Cancellation()
    : event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!event.valid()) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

void Cancellation::cancel()
{
    if (thrown.exchange(true)) {
        return;
    }
    // Never read back, so the descriptor stays readable for every later wait.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(event.get(), &one, sizeof one);
}

} // namespace orvane
