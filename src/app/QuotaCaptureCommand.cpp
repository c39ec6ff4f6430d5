/*
 * Reads one payload of at most 1 MiB from standard input and hands it to the quota capture with
 * its source, directory and the current time.
 */
#include "app/QuotaCaptureCommand.h"

#include "base/WallClock.h"
#include "quota/AgentQuota.h"

namespace orvane {
namespace {

// Larger than any real payload.
constexpr std::size_t payloadLimit = 1024 * 1024;

} // namespace

void QuotaCaptureCommand::run(AgentSource source, const Invocation& invocation)
{
    const auto data = invocation.input(payloadLimit, "the quota payload");
    // Oversized and empty input both end quietly with nothing captured; a read failure still
    // throws.
    if (!data || data->empty()) {
        return;
    }
    AgentQuota::capture(source, *data, AgentQuota::defaultDirectory(invocation.paths), currentTime());
}

} // namespace orvane
