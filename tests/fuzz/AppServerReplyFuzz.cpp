// Lines the Codex app server writes in answer to the rate-limit request.
#include "FuzzScratch.h"
#include "quota/CodexQuota.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CodexQuota::decode(fuzz::text(data, size));
    return 0;
}
