#include "app/QuotaCaptureCommand.h"

#include "base/WallClock.h"
#include "quota/AgentQuota.h"

#include <istream>
#include <stdexcept>

namespace orvane {
namespace {

constexpr std::size_t chunkSize = 8192;
constexpr std::size_t payloadLimit = 1024 * 1024;

// The whole of standard input, or none when it is larger than any real payload.
std::optional<std::string> payload(std::istream& input)
{
    std::string buffer;
    char chunk[chunkSize];
    while (true) {
        input.read(chunk, chunkSize);
        const auto got = static_cast<std::size_t>(input.gcount());
        if (input.bad()) {
            throw std::runtime_error("cannot read the quota payload from standard input");
        }
        if (got == 0) {
            return buffer;
        }
        buffer.append(chunk, got);
        if (buffer.size() > payloadLimit) {
            return std::nullopt;
        }
    }
}

} // namespace

void QuotaCaptureCommand::run(AgentSource source, const Invocation& invocation)
{
    const auto data = payload(invocation.input);
    if (!data || data->empty()) {
        return;
    }
    AgentQuota::capture(source, *data, AgentQuota::defaultDirectory(invocation.paths), currentTime());
}

} // namespace orvane
