#pragma once

#include "agents/AgentBatch.h"
#include "base/SimdjsonForward.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace orvane {

// A Claude Code transcript read one record at a time, in file order. A caller that parses line
// by line with one reused parser need not keep every record of a large transcript decoded at
// once; AgentFormats::claudeTranscript is this reader over a whole array of records.
class ClaudeTranscriptReader
{
public:
    void read(simdjson::dom::element record);
    // The sessions and events so far, one of each per accepted assistant record.
    AgentBatch finish() &&;

private:
    void readAssistant(simdjson::dom::element record);

    std::optional<double> previous;
    // A message streamed over several records measures every record from the same start.
    std::unordered_map<std::string, double> starts;
    AgentBatch batch;
};

} // namespace orvane
