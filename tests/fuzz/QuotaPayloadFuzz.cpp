// Rate-limit payloads of the capture modes (the Claude Code status line, Antigravity's quota); the
// first byte picks the source. A quota that was stored reads back with the time it was observed.
#include "FuzzScratch.h"
#include "quota/AgentQuota.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const auto paths = fuzz::freshHome();
    const auto source = (data[0] & 1) != 0 ? AgentSource::claude : AgentSource::antigravity;
    constexpr double now = 1'700'000'000;
    try {
        AgentQuota::capture(source, fuzz::text(data + 1, size - 1), AgentQuota::defaultDirectory(paths), now);
    } catch (const std::exception&) {
        return 0;
    }
    if (std::filesystem::exists(AgentQuota::file(source, AgentQuota::defaultDirectory(paths)))) {
        const auto stored = AgentQuota::read(source, paths);
        fuzz::require(stored.has_value() && stored->observedAt == now, "a stored quota reads back");
    }
    return 0;
}
