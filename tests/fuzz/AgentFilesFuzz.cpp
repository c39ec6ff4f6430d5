// One file met by the reading pass: a Claude Code transcript, an export in the import folder (".json"
// or ".jsonl") or a hook state file, picked by the first byte. Once committed, a second pass reads
// nothing again.
#include "FuzzScratch.h"
#include "agents/AgentAdapters.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const auto paths = fuzz::freshHome();
    const auto imports = paths.supportFolder() / "Imports";
    static const char* const places[] = {
        "home/.claude/projects/p/transcript.jsonl",
        "home/.local/share/orvane/Imports/export.json",
        "home/.local/share/orvane/Imports/export.jsonl",
        "home/.local/share/orvane/Runtime/claude/state.json",
    };
    fuzz::put(places[data[0] % 4], fuzz::text(data + 1, size - 1));
    AgentAdapters adapters(paths, imports);
    adapters.synchronize();
    adapters.commit();
    fuzz::require(adapters.synchronize().events.empty(), "an unchanged file is not read again");
    return 0;
}
