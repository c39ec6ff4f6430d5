// Claude Code hook events on the hook's standard input. Whatever the writer stores is a state file
// that the reading pass accepts as ours.
#include "FuzzScratch.h"
#include "agents/ClaudeHookState.h"
#include "support/TemporaryFolder.h"

#include <simdjson.h>

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::clear();
    const auto support = fuzz::scratch() / "support";
    try {
        ClaudeHookState::write(fuzz::text(data, size), support, 1'700'000'000);
    } catch (const std::exception&) {
        return 0;
    }
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(support / "Runtime" / "claude", missing)) {
        if (entry.path().filename() == "runtime.lock") {
            continue;
        }
        const auto state = testing::readFile(entry.path());
        simdjson::dom::parser parser;
        simdjson::dom::element record;
        fuzz::require(parser.parse(state).get(record) == simdjson::SUCCESS, "a state file is JSON");
        const auto session = ClaudeHookState::read(record);
        fuzz::require(session.has_value() && session->updated == 1'700'000'000, "a state file reads back");
    }
    return 0;
}
