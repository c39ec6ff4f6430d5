// OpenTelemetry log exports in JSON form.
#include "FuzzScratch.h"
#include "agents/AgentFormats.h"

#include <simdjson.h>

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    simdjson::dom::parser parser;
    simdjson::dom::element exported;
    // An element accepts every JSON root, so otlp() also meets arrays, numbers and null. The
    // parser owns the tree and has to outlive the read.
    if (parser.parse(fuzz::text(data, size)).get(exported) == simdjson::SUCCESS) {
        const auto batch = AgentFormats::otlp(exported);
        for (const auto& event : batch.events) {
            fuzz::require(event.usage.input >= 0 && event.usage.output >= 0, "counts are never negative");
        }
    }
    return 0;
}
