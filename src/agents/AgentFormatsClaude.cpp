/*
 * Feeds the records to one reader in file order, then lets it finish and hand over its batch.
 */
#include "agents/AgentFormats.h"
#include "agents/ClaudeTranscriptReader.h"

#include <simdjson.h>

namespace orvane {

AgentBatch AgentFormats::claudeTranscript(Records records)
{
    ClaudeTranscriptReader reader;
    for (const auto& record : records) {
        reader.read(record);
    }
    return std::move(reader).finish();
}

} // namespace orvane
