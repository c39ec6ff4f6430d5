// Claude Code transcripts and hook state files, as the reading pass hands them to the parsers.
#include "FuzzScratch.h"
#include "agents/AgentFormats.h"
#include "agents/ClaudeHookState.h"
#include "support/JsonRecords.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const testing::JsonRecords lines(fuzz::text(data, size));
    const auto batch = AgentFormats::claudeTranscript(lines.records());
    fuzz::require(batch.sessions.size() == batch.events.size(), "one session entry per event");
    for (const auto& event : batch.events) {
        fuzz::require(event.usage.cached <= event.usage.input && event.usage.reasoning <= event.usage.output,
                      "counts are clamped");
    }
    for (const auto record : lines.records()) {
        ClaudeHookState::read(record);
    }
    return 0;
}
