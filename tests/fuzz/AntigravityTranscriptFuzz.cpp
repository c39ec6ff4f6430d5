// Antigravity conversation transcripts (JSON lines), with and without a catalog entry.
#include "FuzzScratch.h"
#include "agents/AgentFormats.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    AgentSession catalog;
    catalog.source = AgentSource::antigravity;
    catalog.id = "11111111-2222-4333-8444-555555555555";
    catalog.title = "Catalog title";
    catalog.project = "project-key";
    // The lowest bit of the first byte decides whether the catalog entry is passed: 0x02 leaves it
    // out, 0x03 includes it. The remaining bytes are the transcript, so a one-byte input gives an
    // empty one.
    const bool known = (data[0] & 1) != 0;
    const std::map<std::int64_t, AntigravityStepTiming> timings = {{1, {}}, {2, {}}};
    // Key 2 has a timing but no model, so the two maps disagree on it.
    const std::map<std::int64_t, std::string> models = {{1, "gemini-3-pro"}};
    const auto batch = AgentFormats::antigravityTranscript(
        fuzz::text(data + 1, size - 1), catalog.id, known ? std::optional(catalog) : std::nullopt, timings, models);
    fuzz::require(batch.sessions.size() <= 1, "a transcript is one conversation");
    return 0;
}
