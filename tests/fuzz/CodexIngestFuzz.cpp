// Codex session-log lines through the ingest. A log that can be read never gives a warning, whatever
// its lines hold: warnings are for files that cannot be read or stored.
#include "FuzzScratch.h"
#include "store/UsageStore.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One cache for the whole run: opening a fresh one per input would cost more than the ingest.
    static const auto root = fuzz::scratch() / "codex";
    static auto store = [&] {
        auto opened = std::make_unique<UsageStore>(root, fuzz::scratch() / "cache.sqlite");
        // No waiting for the disk after every commit: the cache lives only for the run.
        opened->execute("PRAGMA synchronous=OFF");
        return opened;
    }();
    static std::uint64_t count = 0;
    // A new name for every input, so its cursor starts at the beginning.
    const auto log
        = fuzz::put("codex/sessions/2025/01/31/rollout-" + std::to_string(++count) + ".jsonl", fuzz::text(data, size));
    store->synchronize();
    fuzz::require(store->warnings.empty(), "a readable log gives no warning");
    std::filesystem::remove(log);
    return 0;
}
