#pragma once

#include "agents/AgentBatch.h"
#include "agents/ClaudeTranscriptReader.h"
#include "base/SimdjsonForward.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane {

// The records of one JSON-lines file of the agent folders, fed one line at a time in file order:
// a Claude Code transcript, OTLP exports one a line, or a DeepSeek Harness export (whose first
// record is its session). The first record that parses tells which; until then every line is
// parsed, after it a transcript's lines that no reader takes are passed over unparsed. A DeepSeek
// export keeps all its records decoded, since its parser needs them at once; the others keep none.
class JsonLinesRecords
{
public:
    // What reading the lines so far left for the lines after them, of a file that is no DeepSeek
    // export: a file that only grew goes on from it as if read from its start.
    struct State
    {
        bool first = true;
        ClaudeTranscriptReader transcript;
        AgentBatch exports;
    };

    explicit JsonLinesRecords(simdjson::dom::parser& parser);
    JsonLinesRecords(simdjson::dom::parser& parser, State from);
    JsonLinesRecords(JsonLinesRecords&&) noexcept;
    ~JsonLinesRecords();

    // One line without its line feed; `padded` when simdjson's padding may be read past its end.
    // Empty lines and lines over AgentAdapters::maximumLine are skipped.
    void read(std::string_view line, bool padded);
    // None for a DeepSeek export, whose records are all needed at once.
    std::optional<State> state() const;
    AgentBatch finish() &&;

private:
    simdjson::dom::parser& parser;
    State current;
    bool deepSeek = false;
    // Every DeepSeek record points into a document of its own, which never moves.
    std::vector<std::unique_ptr<simdjson::dom::document>> documents;
    std::vector<simdjson::dom::element> deepSeekRecords;

    void readDeepSeek(std::string_view line, bool padded);
};

} // namespace orvane
