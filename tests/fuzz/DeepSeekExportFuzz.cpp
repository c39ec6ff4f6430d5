// DeepSeek Harness session exports (JSON lines, the session header first).
#include "FuzzScratch.h"
#include "agents/AgentFormats.h"
#include "support/JsonRecords.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const testing::JsonRecords lines(fuzz::text(data, size));
    AgentFormats::deepSeek(lines.records());
    return 0;
}
