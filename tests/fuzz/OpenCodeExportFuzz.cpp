// OpenCode session exports ({"info":…,"messages":[…]}) and the loopback server's status reply.
#include "FuzzScratch.h"
#include "agents/AgentFormats.h"
#include "agents/OpenCodeStatus.h"

#include <simdjson.h>

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    // The status reader gets the raw input, so malformed JSON reaches it too.
    OpenCodeStatus::parse(input);
    simdjson::dom::parser parser;
    simdjson::dom::object document;
    simdjson::dom::element info;
    simdjson::dom::array messages;
    // Stops at the first failure, so openCode() runs only with an object root, an "info" of some
    // type and "messages" as an array. Both point into memory the parser owns.
    if (parser.parse(input).get(document) == simdjson::SUCCESS && document["info"].get(info) == simdjson::SUCCESS
        && document["messages"].get(messages) == simdjson::SUCCESS) {
        const auto batch = AgentFormats::openCode(info, messages);
        fuzz::require(batch.sessions.size() <= 1, "an export is one session");
    }
    return 0;
}
