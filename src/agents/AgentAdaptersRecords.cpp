#include "agents/AgentAdapters.h"
#include "agents/AgentFormats.h"
#include "agents/ClaudeTranscriptReader.h"
#include "agents/RecordRules.h"

#include <simdjson.h>

#include <deque>

namespace orvane {
namespace {

using R = RecordRules;
using simdjson::dom::element;

bool isObjectArray(simdjson::dom::array array)
{
    for (const auto item : array) {
        if (!item.is_object()) {
            return false;
        }
    }
    return true;
}

// Calls `use` with every non-empty line of at most maximumLine bytes, and whether the bytes after
// it are enough padding for simdjson to read the line in place, without a copy.
template<typename Use> void forEachLine(const std::string& content, Use use)
{
    std::string_view rest = content;
    while (!rest.empty()) {
        const auto end = std::min(rest.find('\n'), rest.size());
        const auto line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.size() <= AgentAdapters::maximumLine) {
            const auto after = content.size() - static_cast<std::size_t>(line.data() + line.size() - content.data());
            use(line, after >= simdjson::SIMDJSON_PADDING);
        }
    }
}

} // namespace

bool AgentAdapters::readJson(const std::filesystem::path& item, const std::string& content, AgentBatch& batch)
{
    element document;
    if (parser->parse(content).get(document) != simdjson::SUCCESS) {
        return false;
    }
    if (!document.is_object()) {
        readJsonLines(content, batch, *parser);
        return true;
    }
    if (auto session = AgentFormats::claudeRuntime(document)) {
        std::string id = session->id;
        claudeStates[std::move(id)] = ClaudeState {std::move(*session), item};
        return true;
    }
    element info;
    const auto messages = R::array(document["messages"]);
    if (document["info"].get(info) == simdjson::SUCCESS && info.is_object() && messages && isObjectArray(*messages)) {
        batch.append(AgentFormats::openCode(info, *messages));
    } else {
        batch.append(AgentFormats::otlp(document));
    }
    return true;
}

// A transcript is read one record at a time with the one parser, so even a large one is never
// held decoded as a whole; only a DeepSeek export, whose parser needs all its records at once,
// keeps them.
void AgentAdapters::readJsonLines(const std::string& content, AgentBatch& batch, simdjson::dom::parser& parser)
{
    ClaudeTranscriptReader transcript;
    AgentBatch exports;
    bool first = true;
    bool deepSeek = false;
    forEachLine(content, [&](std::string_view line, bool padded) {
        element record;
        if (deepSeek || parser.parse(line.data(), line.size(), !padded).get(record) != simdjson::SUCCESS
            || !record.is_object()) {
            return;
        }
        if (first) {
            first = false;
            deepSeek = R::text(record["type"]) == "session";
            if (deepSeek) {
                return;
            }
        }
        transcript.read(record);
        exports.append(AgentFormats::otlp(record));
    });
    if (deepSeek) {
        readDeepSeek(content, batch, parser);
        return;
    }
    batch.append(std::move(transcript).finish());
    batch.append(std::move(exports));
}

void AgentAdapters::readDeepSeek(const std::string& content, AgentBatch& batch, simdjson::dom::parser& parser)
{
    // A deque never moves its documents, and every record points into its own.
    std::deque<simdjson::dom::document> documents;
    std::vector<element> records;
    forEachLine(content, [&](std::string_view line, bool padded) {
        auto& document = documents.emplace_back();
        element record;
        if (parser.parse_into_document(document, line.data(), line.size(), !padded).get(record) != simdjson::SUCCESS
            || !record.is_object()) {
            documents.pop_back();
            return;
        }
        records.push_back(record);
    });
    batch.append(AgentFormats::deepSeek(records));
}

} // namespace orvane
